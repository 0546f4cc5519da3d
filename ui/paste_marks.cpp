// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "paste_marks.h"

#include "decoder/beacon_layout.h"
#include "decoder/beacon_line.h"
#include "decoder/detail/morse_neighbours.h"
#include "decoder/payload_scanner.h"
#include "export/utc_text.h"
#include "loginput/utc_comment.h"
#include "qt_text.h"
#include "readable_palette.h"
#include "toolkit/guttered_text_edit.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace kelma::ui {

namespace {

/// Text that is not a frame, greyed out like disabled text.
const QColor DimmedText(150, 150, 150);
const QColor DoubtUnderline(200, 0, 0);
/// The amber of the gutter's warning, under a frame's character that is no hex digit.
const QColor MisfitUnderline(150, 80, 0);
/// A shade darker than the paste box, as editors set their line numbers apart.
const QColor GutterBackground(222, 222, 222);

/// A receiver's character below this confidence is underlined, and a frame whose payload the
/// audio decoder was less sure of than this has its number in amber.
constexpr double DoubtfulBelow = 0.9;

/// Lines longer than this are no copy of the beacon one change from a frame: not read for
/// the gutter's hint, only when hovered.
constexpr int LongestHintedLine = 512;

/// Enough diagnoses for every line of a screen many times over, few enough to stay small.
constexpr qsizetype DiagnosesKept = 512;

bool IsCleanFrame(std::u16string_view payload) {
    return std::all_of(payload.begin(), payload.end(), IsHexDigit);
}

QString ReadingsText(const LineDiagnosis& diagnosis) {
    QString text;
    for (const NearestReading& reading : diagnosis.readings) {
        text += QLatin1Char('\n') +
                PasteMarks::tr("Nearest reading, %1").arg(QtText(ReadingText(reading)));
    }
    if (!diagnosis.readings.empty()) {
        text += QLatin1Char('\n') + PasteMarks::tr("The context menu puts it in.");
    }
    return text;
}

/// Whether character `at` of a transcript belongs to the call sign or the name.
bool IsInBeaconWord(const std::string& text, std::size_t at) {
    for (const std::string_view word : {CallSignText, NameText}) {
        for (std::size_t start = text.find(word); start != std::string::npos;
             start = text.find(word, start + word.size())) {
            if (at >= start && at < start + word.size()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

PasteMarks::PasteMarks(GutteredTextEdit* edit, RunSource run, HeardSource heard)
    : QObject(edit), m_edit(edit), m_run(std::move(run)), m_heard(std::move(heard)) {
    LineGutter* gutter = m_edit->Gutter();
    SetReadableBackground(gutter, QPalette::Window, GutterBackground);
    gutter->SetMarkSource([this](const VisibleLine& line) { return MarkOf(line); });
    gutter->SetToolTipSource([this](const VisibleLine& line) { return ToolTipOf(line); });
    connect(gutter, &LineGutter::lineClicked, this, &PasteMarks::OnLineClicked);
    connect(m_edit, &GutteredTextEdit::contextMenuOpening, this, &PasteMarks::AddReadingActions);
    connect(m_edit, &GutteredTextEdit::viewChanged, this, &PasteMarks::ShowLineMarks);
    connect(m_edit->document(), &QTextDocument::contentsChange, this,
            &PasteMarks::OnContentsChange);
    m_edit->viewport()->installEventFilter(this);
}

void PasteMarks::Refresh(int shownFrame) {
    m_shownFrame = shownFrame;
    ShowLineMarks();
    m_edit->Gutter()->update();
}

void PasteMarks::MarkTranscript(int first, const std::vector<audio::TranscribedLine>& lines) {
    int number = first;
    for (const audio::TranscribedLine& line : lines) {
        std::vector<CharacterDoubt> doubts;
        for (std::size_t at = 0; at < line.text.size() && at < line.confidence.size(); ++at) {
            if (line.confidence[at] >= DoubtfulBelow) {
                continue;
            }
            std::u16string alternatives;
            if (at < line.rivals.size()) {
                // What the decoder itself heard there besides.
                for (const char rival : line.rivals[at]) {
                    alternatives.push_back(static_cast<char16_t>(rival));
                }
            } else {
                // A receiver that names no rivals: in the frame, where only hex digits
                // belong, the likeliest are the digits a Morse slip away.
                std::vector<detail::MorseNeighbour> neighbours;
                if (!IsInBeaconWord(line.text, at)) {
                    neighbours = detail::HexNeighbours(static_cast<char16_t>(line.text[at]));
                }
                std::stable_sort(neighbours.begin(), neighbours.end(),
                                 [](const auto& a, const auto& b) { return a.cost < b.cost; });
                for (const detail::MorseNeighbour& neighbour : neighbours) {
                    alternatives.push_back(neighbour.digit);
                }
            }
            doubts.push_back({at, line.confidence[at], std::move(alternatives)});
        }
        if (!doubts.empty()) {
            MarkDoubts(number, std::move(doubts));
        }
        ++number;
    }
}

void PasteMarks::MarkDoubts(int number, std::vector<CharacterDoubt> doubts) {
    const std::optional<VisibleLine> found = m_edit->LineByNumber(number);
    if (!found) {
        return;
    }
    const VisibleLine& line = *found;
    QTextCursor range(m_edit->document());
    range.setPosition(line.position);
    range.setPosition(line.position + line.length, QTextCursor::KeepAnchor);
    std::erase_if(doubts, [&](const CharacterDoubt& doubt) {
        return doubt.position >= static_cast<std::size_t>(line.length);
    });
    m_doubted.push_back({range, std::move(doubts)});
    ShowLineMarks();
}

bool PasteMarks::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the box is being destroyed its viewport still sends events, and
    // the box may no longer be asked for anything.
    if (event->type() != QEvent::ToolTip || watched != m_edit->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QString text = DoubtToolTipAt(help->pos());
    const QList<VisibleLine> lines = m_edit->VisibleLines();
    const auto hovered = std::find_if(lines.begin(), lines.end(), [&](const VisibleLine& line) {
        return help->pos().y() >= line.top && help->pos().y() < line.top + line.height;
    });
    if (text.isEmpty() && hovered != lines.end()) {
        // A frame's text says nothing while being read; the gutter tells its number.
        const Verdict verdict = VerdictOf(*hovered);
        if ((verdict.known && !verdict.payload) ||
            (verdict.payload && !DiagnosisOf(*hovered).IsCleanPayload())) {
            text = ToolTipOf(*hovered);
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, m_edit->viewport());
    }
    return true;
}

int PasteMarks::FrameOfLine(int number) const {
    const FrameStore* store = m_run();
    if (store == nullptr) {
        return 0;
    }
    // The frames are in the order of their lines.
    int low = 1;
    int high = store->FrameCount();
    while (low <= high) {
        const int middle = (low + high) / 2;
        const std::int64_t line = store->Origin(middle).Line();
        if (line == number) {
            return middle;
        }
        if (line < number) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return 0;
}

bool PasteMarks::IsLikelyMisread(int frame) const {
    const std::optional<double> confidence = m_heard.frameConfidence(frame);
    return confidence && *confidence < DoubtfulBelow;
}

PasteMarks::Verdict PasteMarks::VerdictOf(const VisibleLine& line) const {
    const FrameStore* store = m_run();
    if (store == nullptr) {
        return {};
    }
    const int frame = FrameOfLine(line.number);
    if (frame > 0) {
        return {true, true, frame};
    }
    if (m_heard.isFreeText(line.number)) {
        return {true, false, 0, true};
    }
    // Every payload up to the last kept frame is a frame; only past a full store need a
    // line be read to tell.
    const int count = store->FrameCount();
    if (!store->IsFull() || line.number < store->Origin(count).Line()) {
        return {true, false, 0};
    }
    PayloadScanner scanner;
    scanner.Append(CoreText(m_edit->LineText(line)));
    return {true, scanner.EndLine(), 0};
}

const LineDiagnosis& PasteMarks::DiagnosisOf(const VisibleLine& line) const {
    const QString text = m_edit->LineText(line);
    auto found = m_diagnoses.constFind(text);
    if (found != m_diagnoses.constEnd()) {
        return *found;
    }
    if (m_diagnoses.size() >= DiagnosesKept) {
        m_diagnoses.clear();
    }
    return *m_diagnoses.insert(text, DiagnoseBeaconLine(CoreText(text)));
}

GutterMark PasteMarks::MarkOf(const VisibleLine& line) const {
    const Verdict verdict = VerdictOf(line);
    if (!verdict.known) {
        return {};
    }
    if (verdict.frame > 0) {
        const FrameStore& store = *m_run();
        const bool warned =
            !IsCleanFrame(store.Origin(verdict.frame).Payload()) || IsLikelyMisread(verdict.frame);
        const GutterMark::Look look = verdict.frame == m_shownFrame ? GutterMark::Look::Current
                                      : warned                      ? GutterMark::Look::Warning
                                                                    : GutterMark::Look::Plain;
        return {QStringLiteral("#%1").arg(verdict.frame), look, true};
    }
    if (verdict.payload) {
        return {QStringLiteral("+"), GutterMark::Look::Hint};
    }
    if (line.length > 0 && line.length <= LongestHintedLine &&
        !DiagnosisOf(line).readings.empty()) {
        return {QStringLiteral("?"), GutterMark::Look::Warning};
    }
    return {};
}

QString PasteMarks::ToolTipOf(const VisibleLine& line) const {
    const Verdict verdict = VerdictOf(line);
    if (!verdict.known) {
        return {};
    }
    if (verdict.payload && verdict.frame == 0) {
        return tr("A frame, but the run keeps only the first %1").arg(FrameCapacity);
    }
    const LineDiagnosis& diagnosis = DiagnosisOf(line);
    if (verdict.freeText) {
        return tr("Not heard as a beacon line, so no frame until edited") + ReadingsText(diagnosis);
    }
    if (verdict.frame > 0) {
        return FrameToolTip(verdict.frame, diagnosis);
    }
    if (diagnosis.isBlank) {
        return {};
    }
    // A saved transcript's note of when the line below began: no damaged beacon line.
    if (ReadUtcComment(CoreText(m_edit->LineText(line)))) {
        return tr("When the next line began, as a saved transcript notes it");
    }
    return QtText(LineReason(diagnosis)) + ReadingsText(diagnosis);
}

QString PasteMarks::FrameToolTip(int frame, const LineDiagnosis& diagnosis) const {
    const bool misread = IsLikelyMisread(frame);
    QString text = frame == m_shownFrame
                       ? (misread ? tr("Frame #%1, likely misread, shown in the readout")
                                  : tr("Frame #%1, shown in the readout"))
                             .arg(frame)
                       : (misread ? tr("Frame #%1, likely misread: click to show it")
                                  : tr("Frame #%1: click to show it"))
                             .arg(frame);
    if (const std::optional<std::int64_t> utc =
            m_heard.frameUtc ? m_heard.frameUtc(frame) : std::nullopt) {
        std::string stamp;
        AppendUtcText(stamp, *utc);
        text += QLatin1Char('\n') + tr("Began %1").arg(QString::fromStdString(stamp));
    }
    if (!diagnosis.IsCleanPayload()) {
        text += QLatin1Char('\n') + QtText(LineReason(diagnosis)) + ReadingsText(diagnosis);
    }
    return text;
}

const PasteMarks::DoubtedLine* PasteMarks::DoubtsOf(const VisibleLine& line) const {
    for (const DoubtedLine& doubted : m_doubted) {
        if (doubted.range.selectionStart() == line.position) {
            return &doubted;
        }
    }
    return nullptr;
}

QString PasteMarks::DoubtToolTipAt(const QPoint& point) const {
    const QTextCursor cursor = m_edit->cursorForPosition(point);
    // The cursor stands between two characters; the one under the pointer is on its side.
    const int position =
        point.x() < m_edit->cursorRect(cursor).x() ? cursor.position() - 1 : cursor.position();
    const VisibleLine line = m_edit->LineAtPosition(std::max(position, 0));
    const DoubtedLine* doubted = DoubtsOf(line);
    if (doubted == nullptr) {
        return {};
    }
    const auto at = static_cast<std::size_t>(position - line.position);
    for (const CharacterDoubt& doubt : doubted->doubts) {
        if (doubt.position != at) {
            continue;
        }
        const QString heard = m_edit->document()->characterAt(position);
        const int percent = static_cast<int>(doubt.confidence * 100);
        QString text = tr("Heard as %1, %2% sure").arg(heard).arg(percent);
        if (!doubt.alternatives.empty()) {
            QStringList others;
            for (const char16_t alternative : doubt.alternatives) {
                others << QString(QChar(alternative));
            }
            const QString last = others.takeLast();
            const QString choice =
                others.isEmpty() ? last : tr("%1 or %2").arg(others.join(tr(", ")), last);
            text += QLatin1Char('\n') + tr("Perhaps %1").arg(choice);
        }
        return text;
    }
    return {};
}

void PasteMarks::AddReadingActions(QMenu* menu, const QPoint& point) {
    const VisibleLine line = m_edit->LineAtPosition(m_edit->cursorForPosition(point).position());
    const QString text = m_edit->LineText(line);
    const LineDiagnosis& diagnosis = DiagnosisOf(line);
    if (diagnosis.readings.empty()) {
        return;
    }
    menu->addSeparator();
    for (const NearestReading& reading : diagnosis.readings) {
        QAction* action =
            menu->addAction(tr("Replace the line: %1").arg(QtText(ReadingText(reading))));
        action->setObjectName(QStringLiteral("ReplaceWithReading"));
        QTextCursor range(m_edit->document());
        range.setPosition(line.position);
        range.setPosition(line.position + line.length, QTextCursor::KeepAnchor);
        connect(action, &QAction::triggered, m_edit,
                [range, text, replacement = QtText(reading.line)]() mutable {
                    // The line may have changed while the menu was open; then it stays.
                    if (range.selectedText() == text) {
                        range.insertText(replacement);
                    }
                });
    }
}

void PasteMarks::ShowLineMarks() {
    QList<QTextEdit::ExtraSelection> selections;
    QTextCharFormat dimmed;
    dimmed.setForeground(DimmedText);
    QTextCharFormat misfitting;
    misfitting.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misfitting.setUnderlineColor(MisfitUnderline);
    QTextCharFormat doubtful;
    doubtful.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    doubtful.setUnderlineColor(DoubtUnderline);
    // Only what is on screen: a mark over all of a long line would cost its whole length
    // at every repaint.
    const QRect view = m_edit->viewport()->rect();
    const int firstShown = m_edit->cursorForPosition(view.topLeft()).position();
    const int lastShown = m_edit->cursorForPosition(view.bottomRight()).position();
    for (const VisibleLine& line : m_edit->VisibleLines()) {
        const Verdict verdict = VerdictOf(line);
        const int start = std::max(line.position, firstShown);
        const int end = std::min(line.position + line.length, lastShown + 1);
        if (verdict.known && !verdict.payload && start < end) {
            QTextCursor range(m_edit->document());
            range.setPosition(start);
            range.setPosition(end, QTextCursor::KeepAnchor);
            selections.append({range, dimmed});
        }
        if (verdict.frame > 0 && !IsCleanFrame(m_run()->Origin(verdict.frame).Payload())) {
            for (const HexMisfit& misfit : DiagnosisOf(line).misfits) {
                const int at = line.position + static_cast<int>(misfit.at);
                if (misfit.at < static_cast<std::size_t>(line.length) && at >= start && at < end) {
                    QTextCursor character(m_edit->document());
                    character.setPosition(at);
                    character.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                    selections.append({character, misfitting});
                }
            }
        }
        if (const DoubtedLine* doubted = DoubtsOf(line)) {
            for (const CharacterDoubt& doubt : doubted->doubts) {
                QTextCursor character(m_edit->document());
                character.setPosition(line.position + static_cast<int>(doubt.position));
                character.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                selections.append({character, doubtful});
            }
        }
    }
    // Setting them redraws the whole box; most keys leave them as they were. They are
    // compared as they stand now, not as they were set: text put in at the end of a mark
    // stretches the mark over it.
    const QList<QTextEdit::ExtraSelection> shown = m_edit->extraSelections();
    const auto same = [](const QTextEdit::ExtraSelection& a, const QTextEdit::ExtraSelection& b) {
        return a.cursor.selectionStart() == b.cursor.selectionStart() &&
               a.cursor.selectionEnd() == b.cursor.selectionEnd() && a.format == b.format;
    };
    if (!std::equal(selections.begin(), selections.end(), shown.begin(), shown.end(), same)) {
        m_edit->setExtraSelections(selections);
    }
}

void PasteMarks::OnContentsChange(int position, int /*removed*/, int added) {
    // An edit of a doubted line is the user's reading of it: its marks have done their job.
    std::erase_if(m_doubted, [&](const DoubtedLine& doubted) {
        return position <= doubted.range.selectionEnd() &&
               position + added >= doubted.range.selectionStart();
    });
}

void PasteMarks::OnLineClicked(int number) {
    const int frame = FrameOfLine(number);
    if (frame > 0) {
        emit frameClicked(frame);
    }
}

}  // namespace kelma::ui
