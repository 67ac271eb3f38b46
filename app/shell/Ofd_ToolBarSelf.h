#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class Ofd_Lable;
class Ofd_StampMore;

// The document toolbar: image buttons, the zoom box and the page field. Presses become
// signals for the display window; the zoom buttons stop at 300 % and 75 %. Too narrow for all
// of it, its sections give way to the "»" menu.
class Ofd_ToolBarSelf : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_ToolBarSelf(QWidget* parent = nullptr);

    QComboBox* zoomBox() const { return m_comBox; }
    QLineEdit* pageField() const { return m_edtCurrPage; }
    QString totalPagesText() const;
    Ofd_Lable* pointerButton() const { return m_labPointer; }

signals:
    void actOpenTriggered();
    void actFitPageTriggered();
    void actFitWidthTriggered();
    void actContrarotateTriggered();
    void actClockwiseRotationTriggered();
    void actZoomInTriggered();
    void actZoomOutTriggered();
    void actPageUpTriggered();
    void actPageDownTriggered();
    void zoomInOut(int radio);
    void pageIndexChanged(int index);
    void edtCurrPageReturnPressed(int index);
    void actStampSettingPreesed(bool changeCursor);
    // The popup's multi-page (false) or cross-page (true) entry.
    void actStampPagesPreesed(bool acrossPages);
    void acSaveToPreesed();
    void acSavePreesed();
    void actPrintTriggered();
    void actFindTriggered();
    // The text-selection tool was turned on or off.
    void actPointerToggled(bool on);

public slots:
    void on_setRadioValue(int radio);
    void on_setEdtCurrPage(int num);
    void on_setLabTatolPages(int num);
    void closeActQuitStamp();
    // Shows the text-selection tool on or off.
    void setPointerChecked(bool on);

    void on_actZoomIn_Triggered();
    void on_actZoomOut_Triggered();
    void on_zoomInOut(const QString& text);
    void on_edtCurrPageReturnPressed();
    void on_actStampSettingPreesed();
    void on_actNomalStampPreesed();
    void on_stampMorePreesed();
    void on_actQuitStamp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ofd_Lable* addButton(const char* name, const char* stem, const QString& tip);
    QFrame* addLine(const char* name);
    void placeStampMore();
    int zoomBoxPercent() const;

    QWidget* m_row = nullptr;
    Ofd_Lable* m_labStamp = nullptr;
    Ofd_Lable* m_labPointer = nullptr;
    QComboBox* m_comBox = nullptr;
    QLineEdit* m_edtCurrPage = nullptr;
    QLabel* m_labTatolPages = nullptr;
    Ofd_Lable* m_labMore = nullptr;
    Ofd_StampMore* m_stampMore = nullptr;
    bool m_zoomTyped = false;
};

// The small popup below the stamp buttons: normal stamp, multi-page stamp, cross-page seal and
// quit stamping.
class Ofd_StampMore : public QWidget {
    Q_OBJECT
public:
    explicit Ofd_StampMore(QWidget* parent = nullptr);

signals:
    void stampNormalPressed();
    void stampPagesPressed();
    void stampRidingPressed();
    void stampMorePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
