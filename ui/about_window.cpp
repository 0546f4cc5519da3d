// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "about_window.h"

#include "font_fitting.h"
#include "program_icon.h"
#include "twips.h"
#include "ui/program_identity.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QShortcut>

namespace kelma::ui {

namespace {

// An outer size of 8280 x 5205 twips would leave a client area too low for the disclaimer
// at 3840 + 1215; this one holds every control with room below.
constexpr int ClientWidth = 8160;
// The disclaimer is the lowest control and ends at 5055 twips, which leaves 120 below it. The
// picture reaches furthest right, to 8100 of the 8160.
constexpr int ClientHeight = 5175;

const QColor LinkBlue(0, 0, 255);
const QColor DisclaimerGrey(128, 128, 128);

constexpr char IscDisclaimer[] =
    "THE SOFTWARE IS PROVIDED \"AS IS\" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO "
    "THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO "
    "EVENT SHALL THE AUTHOR BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL "
    "DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER "
    "IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN "
    "CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.";

// Starts from the application's font, so the family follows the desktop. As a default argument of
// CreateLabel it is evaluated at each call, when the QApplication already exists.
QFont SansSerif(qreal pointSize, bool bold = false, bool underline = false) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// QLabel paints plain text with the WindowText role. The palette is copied first, so the other
// roles keep their colours.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

/// A one-line label in the window's font, shrunk where the system's font is too wide for it.
QLabel* CreateLabel(QWidget* parent, const char* objectName, const QString& text,
                    const QRect& geometry, const QFont& font = SansSerif(8.25)) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setGeometry(geometry);
    label->setFont(font);
    // Fitting comes last: setting the font after it would undo a smaller size chosen here.
    FitFontToWidth(label, text);
    return label;
}

/// The version line, joined from its parts when the window loads.
QString VersionLine() {
    // Only the number comes from identity::Version; the date is fixed text, so it does not follow
    // a new version.
    return QStringLiteral("Version ") + QString::fromUtf8(identity::Version) +
           QStringLiteral("    (") + QStringLiteral("Feb 23, 2016") + QStringLiteral(")");
}

}  // namespace

// The owner is not handed to QWidget, so it does not delete this window; whoever creates the
// window has to. The labels, box, picture and shortcut are children and go with it.
AboutWindow::AboutWindow(const QWidget* owner) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(ProgramIcon());
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button named here remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(ClientWidth), Twips(ClientHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // The labels stand on white whatever the desktop's theme.
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    CreateLabel(this, "Label1", QStringLiteral("KELMA-4 CW Decoder"),
                TwipsRect(120, 120, 3615, 375), SansSerif(13.5));
    CreateLabel(this, "Label3", QString::fromUtf8(identity::Copyright),
                TwipsRect(120, 600, 3255, 255));
    CreateLabel(this, "Label10", QString::fromUtf8(identity::RightsNotice),
                TwipsRect(120, 840, 3255, 255));
    QLabel* callSign = CreateLabel(this, "Label8", QStringLiteral("QZ2LM"),
                                   TwipsRect(120, 1080, 735, 255), SansSerif(8.25, true));
    SetTextColour(callSign, Qt::black);

    auto* versionBox = new QGroupBox(this);
    versionBox->setObjectName(QStringLiteral("Frame1"));
    versionBox->setGeometry(TwipsRect(120, 1440, 3375, 615));
    // The box is the parent, so the position counts from its corner: 120, 240 in the box is 240,
    // 1680 in the window.
    QLabel* version =
        CreateLabel(versionBox, "Label2", VersionLine(), TwipsRect(120, 240, 3135, 255));
    version->setAlignment(Qt::AlignCenter);

    CreateLabel(this, "Label6", QStringLiteral("Homepage:"), TwipsRect(120, 2280, 855, 255));
    // Plain labels that only look like links: clicking them does nothing.
    QLabel* homePage = CreateLabel(this, "Label4", QString::fromUtf8(identity::HomePage),
                                   TwipsRect(1080, 2280, 1815, 255), SansSerif(8.25, false, true));
    SetTextColour(homePage, LinkBlue);
    CreateLabel(this, "Label7", QStringLiteral("e-mail:"), TwipsRect(120, 2520, 615, 255));
    QLabel* email = CreateLabel(this, "Label5", QString::fromUtf8(identity::Email),
                                TwipsRect(1080, 2520, 1815, 255), SansSerif(8.25, false, true));
    SetTextColour(email, LinkBlue);

    const QRect pictureGeometry = TwipsRect(3600, 0, 4500, 4035);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(pictureGeometry);
    picture->setPixmap(ProgramPicture(pictureGeometry.size()));

    // The picture reaches down to 4035 twips and this label starts at 3840, so they overlap by
    // 195. Being created later, the label is stacked above the picture; created earlier, its first
    // lines could be covered.
    auto* disclaimer = new QLabel(QString::fromLatin1(IscDisclaimer), this);
    disclaimer->setObjectName(QStringLiteral("Label11"));
    disclaimer->setGeometry(TwipsRect(120, 3840, 7935, 1215));
    QFont arialLike(QStringLiteral("Arial"));
    // Lets Qt pick another sans serif where Arial is not installed.
    arialLike.setStyleHint(QFont::SansSerif);
    arialLike.setPointSizeF(8.25);
    disclaimer->setFont(arialLike);
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(disclaimer, DisclaimerGrey);
    // Needs the geometry, font and word wrap set above, since they decide how high the text runs.
    FitWrappedTextToHeight(disclaimer);

    // A plain QWidget does not close on Escape as a QDialog does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    if (owner != nullptr) {
        // Centres the client area, without title bar or borders, on the owner's frame: a window of
        // 500 x 300 under a centre of 600, 400 goes to about 350, 250. Without an owner the system
        // places it.
        QRect placed = rect();
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    }
}

}  // namespace kelma::ui
