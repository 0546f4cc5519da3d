// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/transcribed_line.h"
#include "decoder/frame_store.h"
#include "decoder/line_diagnosis.h"
#include "toolkit/line_gutter.h"

#include <QHash>
#include <QObject>
#include <QTextCursor>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace kelma::ui {

class GutteredTextEdit;

/// What the paste box shows beside and over its lines: each frame's number in the gutter,
/// the readout's frame marked, and a frame the audio decoder was unsure of in amber, lines
/// that are no frame dimmed with the reason on hover, the nearest reading in the context menu
/// (never put in unasked), and the characters a receiver was unsure of underlined until
/// their line is edited.
///
/// Only the lines on screen are ever looked at: frame numbers come from where the run's
/// frames were found, and a line is read only when it is on screen or hovered.
class PasteMarks : public QObject {
    Q_OBJECT

  public:
    /// The latest run, when it was decoded from the paste box; null while it is a log's.
    using RunSource = std::function<const FrameStore*()>;
    /// What the audio decoder made of the lines it heard.
    struct HeardSource {
        /// Line `number` holds what was heard as free text: no frame until it is edited.
        std::function<bool(int number)> isFreeText;
        /// How sure the decoder was of frame `position`'s payload; none for a typed frame.
        std::function<std::optional<double>(int position)> frameConfidence;
        /// When frame `position`'s line began, in milliseconds since 1970-01-01T00:00:00Z;
        /// none when the run does not know.
        std::function<std::optional<std::int64_t>(int position)> frameUtc = {};
    };

    PasteMarks(GutteredTextEdit* edit, RunSource run, HeardSource heard);

    /// After a decode run or a move of the scroll bar: `shownFrame` is in the readout.
    void Refresh(int shownFrame);

    /// Marks the characters of transcript lines that the receiver was not sure of; `first`
    /// is the box's line number of `lines.front()`. The marks go as each line is edited.
    void MarkTranscript(int first, const std::vector<audio::TranscribedLine>& lines);

    /// Marks the characters of line `number` in `doubts` as ones the receiver was unsure of.
    void MarkDoubts(int number, std::vector<CharacterDoubt> doubts);

  signals:
    /// The frame number of line was clicked in the gutter.
    void frameClicked(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Verdict {
        bool known = false;     ///< false while the run is not the paste box's
        bool payload = false;   ///< a frame, kept or not
        int frame = 0;          ///< its frame number; 0 for one beyond the kept frames
        bool freeText = false;  ///< heard as free text, and so no frame
    };
    struct DoubtedLine {
        QTextCursor range;  ///< follows the line as the text around it changes
        std::vector<CharacterDoubt> doubts;
    };

    Verdict VerdictOf(const VisibleLine& line) const;
    int FrameOfLine(int number) const;
    /// The audio decoder was unsure enough of frame `frame`'s payload to warn of it.
    bool IsLikelyMisread(int frame) const;
    /// Valid until the next call.
    const LineDiagnosis& DiagnosisOf(const VisibleLine& line) const;
    GutterMark MarkOf(const VisibleLine& line) const;
    QString ToolTipOf(const VisibleLine& line) const;
    QString FrameToolTip(int frame, const LineDiagnosis& diagnosis) const;
    QString DoubtToolTipAt(const QPoint& point) const;
    const DoubtedLine* DoubtsOf(const VisibleLine& line) const;
    void AddReadingActions(QMenu* menu, const QPoint& point);
    void ShowLineMarks();
    void OnContentsChange(int position, int removed, int added);
    void OnLineClicked(int number);

    GutteredTextEdit* m_edit;
    RunSource m_run;
    HeardSource m_heard;
    int m_shownFrame = 0;
    std::vector<DoubtedLine> m_doubted;
    /// Diagnoses of the texts of lines lately on screen or hovered; a diagnosis depends on
    /// the text alone, so it never goes stale.
    mutable QHash<QString, LineDiagnosis> m_diagnoses;
};

}  // namespace kelma::ui
