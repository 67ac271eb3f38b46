#pragma once

#include "Ofd_DialogFrame.h"
#include "StampWorkflow.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "印章设置": shows a seal of the key with its name and picture, pages through the key's seals
// with its arrows, and lets the user choose the printed size: the seal's own, a square preset, or a width or height typed at the seal's
// proportions. OK makes it the selected seal, and turns on stamping mode when asked to.
class Ofd_SealPreviewFrame : public Ofd_DialogFrame {
    Q_OBJECT
public:
    explicit Ofd_SealPreviewFrame(QWidget* parent = nullptr);

    void AddSeal(const ofdSession::KeySeal& seal) { m_seals.push_back(seal); }
    void ClearSeals() { m_seals.clear(); }
    void ShowSealByIndex(int index);
    void setIsChangeCursor(bool changeCursor) { m_changeCursor = changeCursor; }
    void setEditWidthHeight(int width, int height);

    QComboBox* presets() const { return m_comboBox; }
    QLineEdit* widthField() const { return m_editWidth; }
    QLineEdit* heightField() const { return m_editHeight; }
    QPushButton* okButton() const { return m_btnOk; }
    QLabel* pictureLabel() const { return m_labPicture; }
    QPushButton* previousButton() const { return m_btnPrevious; }
    QPushButton* nextButton() const { return m_btnNext; }

    // The size the preview shows a seal at: as printed on a page at 100 %.
    static int PreviewWidth(double widthMm);

signals:
    // OK with the change-cursor request: the window in front turns on stamping mode.
    void stampingRequested();

public slots:
    void on_btn_ok_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_editWidth_textEdited(const QString& text);
    void on_editHeight_textEdited(const QString& text);

private:
    const ofdSession::KeySeal& shown() const { return m_seals[static_cast<size_t>(m_index)]; }
    void sizeTyped(int width, int height, bool ok);

    std::vector<ofdSession::KeySeal> m_seals;
    int m_index = 0;
    bool m_changeCursor = false;
    QLabel* m_labSealTitle;
    QLabel* m_labPicture;
    QLabel* m_labIndex;
    QPushButton* m_btnPrevious;
    QPushButton* m_btnNext;
    QComboBox* m_comboBox;
    QLineEdit* m_editWidth;
    QLineEdit* m_editHeight;
    QPushButton* m_btnOk;
};
