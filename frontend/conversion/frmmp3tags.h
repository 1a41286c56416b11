// TfrmMP3Tags: the dialog in which the user edits the ID3 tag values of a single-video job.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TBasicInfo;
class TLangTranslator;

/// Created once with the main window (its parent), hidden between uses.
class TfrmMP3Tags final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMP3Tags(QWidget* parent);
    ~TfrmMP3Tags() override;
    TfrmMP3Tags(const TfrmMP3Tags&) = delete;
    TfrmMP3Tags& operator=(const TfrmMP3Tags&) = delete;

    /// Shows record's tag values, lets the user edit them modally and, on OK only, stores
    /// them back. True when the user pressed OK.
    bool EditTags(TBasicInfo& record);

    /// The track number a text gives: its integer value, or previous when the text is no
    /// integer (an empty text included).
    static std::int32_t TrackFromText(const QString& text, std::int32_t previous);
    /// The text the track box shows: "" for -1 (no track), else the number.
    static QString TrackText(std::int32_t track);

    QLabel* lblTrack;
    QLineEdit* edTrack;
    QLabel* lblYear;
    QLineEdit* edYear;
    QLabel* lblGenre;
    QComboBox* cbGenre;
    QLabel* lblTitle;
    QLineEdit* edTitle;
    QLabel* lblArtist;
    QLineEdit* edArtist;
    QLabel* lblAlbum;
    QLineEdit* edAlbum;
    QLabel* lblComment;
    QLineEdit* edComment;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TLangTranslator* siLang1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();
    void siLang1ChangeLanguage();
    /// FormShortCut: Escape cancels.
    bool FormShortCut(QKeyEvent* event);
    void SetButtonCaptions();
};
