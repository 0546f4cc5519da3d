// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio_window.h"

#include "level_meter.h"
#include "program_icon.h"
#include "waterfall_view.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

// Shows what the decoder hears and lets the user pin its pitch and speed. A finished recording
// arrives whole through ShowRecording; live sound begins with StartListening, grows through
// AddRow, AddTone and SetSpeed, and ends with StopListening. A tone chosen in the waterfall, a pin
// box or an edited value all lead to OnPinsChanged, which updates the controls and the waterfall
// and emits optionsChanged. Options reads the pins afresh from the controls, so no second copy of
// them has to be kept in step.
QDoubleSpinBox* CreatePin(QWidget* parent, const char* objectName, double low, double high,
                          double value, const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setRange(low, high);
    box->setDecimals(0);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setEnabled(false);
    return box;
}

}  // namespace

AudioWindow::AudioWindow(const QWidget* owner)
    : m_source(new QLabel(this)),
      m_waterfall(new WaterfallView(this)),
      m_level(new LevelMeter(this)),
      m_snr(new QLabel(this)),
      m_pitch(new QLabel(this)),
      m_speed(new QLabel(this)),
      m_pinnedToneMiss(new QLabel(this)),
      m_pinPitch(new QCheckBox(tr("Pin &pitch"), this)),
      m_pitchHz(CreatePin(this, "PitchHz", 300, 2500, 700, tr(" Hz"))),
      m_pinSpeed(new QCheckBox(tr("Pin &speed"), this)),
      m_speedWpm(CreatePin(this, "SpeedWpm", 5, 50, 20, tr(" wpm"))),
      m_decodeAgain(new QPushButton(tr("&Decode Again"), this)) {
    setObjectName(QStringLiteral("Audio"));
    setWindowTitle(tr("Audio"));
    setWindowIcon(ProgramIcon());
    setWindowFlag(Qt::Window);

    m_source->setObjectName(QStringLiteral("AudioSource"));
    m_level->setObjectName(QStringLiteral("AudioLevel"));
    m_snr->setObjectName(QStringLiteral("AudioSnr"));
    m_snr->setToolTip(tr("Key-down tone power over the noise power in 2,500 Hz"));
    m_pitch->setObjectName(QStringLiteral("AudioPitch"));
    m_speed->setObjectName(QStringLiteral("AudioSpeed"));
    m_pinnedToneMiss->setObjectName(QStringLiteral("AudioPinnedToneMiss"));
    m_pinnedToneMiss->setWordWrap(true);
    m_pinPitch->setObjectName(QStringLiteral("PinPitch"));
    m_pinSpeed->setObjectName(QStringLiteral("PinSpeed"));
    m_decodeAgain->setObjectName(QStringLiteral("DecodeAgain"));
    m_decodeAgain->setEnabled(false);
    m_decodeAgain->setToolTip(tr("Decode the recording again with the pitch and speed pinned"));
    // The same functions that show readings later put the dashes in place, so an empty window
    // looks as it does when listening starts.
    ShowTone(std::nullopt);
    SetSpeed(0);
    ShowSnr(std::nullopt);
    ShowPinnedToneMiss(std::nullopt);

    auto* readings = new QGridLayout();
    readings->addWidget(new QLabel(tr("Level"), this), 0, 0);
    readings->addWidget(m_level, 0, 1);
    readings->addWidget(m_pitch, 0, 2);
    readings->addWidget(m_speed, 0, 3);
    readings->addWidget(m_snr, 0, 4);
    readings->addWidget(m_pinPitch, 1, 0);
    readings->addWidget(m_pitchHz, 1, 1);
    readings->addWidget(m_pinSpeed, 1, 2);
    readings->addWidget(m_speedWpm, 1, 3);
    readings->addWidget(m_decodeAgain, 1, 4);
    readings->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addWidget(m_waterfall, 1);
    layout->addLayout(readings);
    layout->addWidget(m_pinnedToneMiss);

    connect(m_waterfall, &WaterfallView::toneChosen, this, &AudioWindow::PinTone);
    for (QCheckBox* pin : {m_pinPitch, m_pinSpeed}) {
        connect(pin, &QCheckBox::toggled, this, &AudioWindow::OnPinsChanged);
    }
    for (QDoubleSpinBox* value : {m_pitchHz, m_speedWpm}) {
        // editingFinished comes on Enter or when the focus leaves, not at each digit, so typing
        // 700 does not pass on 7 and 70. It does not come from setValue either, which PinTone has
        // to allow for.
        connect(value, &QDoubleSpinBox::editingFinished, this, &AudioWindow::OnPinsChanged);
    }
    connect(m_decodeAgain, &QPushButton::clicked, this, &AudioWindow::decodeAgainRequested);
    // Escape closes it, as it closes Info.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // The size is set before placing, because the limits below use width and height.
    resize(620, 460);
    if (owner != nullptr) {
        // Beside the main window where the screen has room, over its right side otherwise.
        QPoint place = owner->frameGeometry().topRight() + QPoint(16, 0);
        if (const QScreen* screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            // The right edge is limited first and the left one last, so a window wider than the
            // screen keeps its left side visible. With a screen from 0 to 1919 and an owner ending
            // at 1500, 1516 is cut to 1919 - 620 = 1299.
            place.setX(std::max(room.left(), std::min(place.x(), room.right() - width())));
            place.setY(std::max(room.top(), std::min(place.y(), room.bottom() - height())));
        }
        move(place);
    }
}

// A value that is not pinned is left at the default of DecoderOptions, even though its disabled
// box still shows a number.
audio::DecoderOptions AudioWindow::Options() const {
    audio::DecoderOptions options;
    if (m_pinPitch->isChecked()) {
        options.toneHz = m_pitchHz->value();
    }
    if (m_pinSpeed->isChecked()) {
        options.wpm = m_speedWpm->value();
    }
    return options;
}

void AudioWindow::ShowRecording(const QString& title, const PassPicture& picture) {
    m_source->setText(tr("Recording %1").arg(title));
    m_waterfall->ShowPicture(picture);
    // Read from the waterfall, so the picture has to be shown first.
    ShowTone(m_waterfall->CurrentTone());
    SetSpeed(picture.wpm.value_or(0));
    ShowPinnedToneMiss(picture.pinnedToneMiss);
    // One figure stands for the whole recording: its loudest level, or 0 when there are none.
    float peak = 0;
    for (const float level : picture.peakLevels) {
        peak = std::max(peak, level);
    }
    m_level->ShowPeak(peak);
    ShowSnr(picture.snrDb);
    m_decodeAgain->setEnabled(true);
}

// Clears the readings of the source before, but leaves the pins, which also apply to live sound.
// Decoding again needs a recording, so its button goes off until ShowRecording.
void AudioWindow::StartListening(const QString& title) {
    m_source->setText(tr("Listening to %1").arg(title));
    m_waterfall->StartLive();
    ShowTone(std::nullopt);
    SetSpeed(0);
    ShowSnr(std::nullopt);
    ShowPinnedToneMiss(std::nullopt);
    m_decodeAgain->setEnabled(false);
}

void AudioWindow::AddRow(const audio::SpectrumRow& row) {
    m_waterfall->AddRow(row);
    m_level->ShowPeak(row.peakLevel);
    ShowSnr(row.snrDb);
}

void AudioWindow::AddTone(const audio::TonePoint& point) {
    m_waterfall->AddTone(point);
    // Points without an acquired tone still reach the waterfall, while the text keeps the last
    // acquired pitch.
    if (point.acquired) {
        ShowTone(point.toneHz);
    }
}

// Zero stands for an unknown speed and gives the dash; ShowRecording passes it when the picture
// holds none.
void AudioWindow::SetSpeed(double wpm) {
    m_speed->setText(wpm > 0 ? tr("Speed %1 wpm").arg(QLocale().toString(wpm, 'f', 1))
                             : tr("Speed –"));
}

// Three cases: no miss, a miss with another keyed tone to suggest, and a miss without one. The
// label is hidden when there is nothing to say, so that the layout gives its room to the
// waterfall.
void AudioWindow::ShowPinnedToneMiss(const std::optional<audio::PinnedToneMiss>& miss) {
    if (!miss) {
        m_pinnedToneMiss->clear();
    } else if (miss->keyedHz) {
        m_pinnedToneMiss->setText(tr("no keying near %1 Hz; the strongest keyed tone is at %2 Hz")
                                      .arg(std::lround(miss->pinnedHz))
                                      .arg(std::lround(*miss->keyedHz)));
    } else {
        m_pinnedToneMiss->setText(tr("no keying near %1 Hz").arg(std::lround(miss->pinnedHz)));
    }
    m_pinnedToneMiss->setVisible(miss.has_value());
}

void AudioWindow::StopListening() {
    // Adds to the text that stands there, so it belongs once after each StartListening. The
    // waterfall and the other readings stay for the user to look at.
    m_source->setText(m_source->text() + tr(" (stopped)"));
    m_level->ShowPeak(0);
}

void AudioWindow::ShowTone(std::optional<double> toneHz) {
    m_pitch->setText(toneHz ? tr("Pitch %1 Hz").arg(std::lround(*toneHz)) : tr("Pitch –"));
}

void AudioWindow::ShowSnr(std::optional<double> snrDb) {
    m_snr->setText(snrDb ? tr("SNR %1 dB").arg(LevelMeter::DbText(*snrDb)) : tr("SNR –"));
}

void AudioWindow::PinTone(double toneHz) {
    // The box rounds to whole hertz and keeps to 300 to 2500, so 712.6 becomes 713 and 180 becomes
    // 300. It is set before the pin, because OnPinsChanged reads it.
    m_pitchHz->setValue(toneHz);
    // Checking a box that is already checked emits nothing, so the change is passed on by hand
    // here. Either way OnPinsChanged runs once.
    if (m_pinPitch->isChecked()) {
        OnPinsChanged();
    } else {
        m_pinPitch->setChecked(true);  // tells of the change itself
    }
}

// The controls and the waterfall are brought up to date before the signal, so whoever receives it
// finds them matching Options. An unpinned pitch passes an unset tone, which takes the mark off
// the waterfall.
void AudioWindow::OnPinsChanged() {
    m_pitchHz->setEnabled(m_pinPitch->isChecked());
    m_speedWpm->setEnabled(m_pinSpeed->isChecked());
    m_waterfall->SetPinnedTone(Options().toneHz);
    emit optionsChanged();
}

}  // namespace kelma::ui
