/*
 * Builds the document toolbar: a row of Ofd_Lable image buttons, separators, the zoom box and the
 * page field, set between two horizontal rules. Presses and entries become signals, and zoom and
 * page text are parsed into numbers first. After construction the buttons are grouped into
 * sections, which ToolBarOverflow folds into the "»" button in a fixed order as the width shrinks.
 * The stamp popup Ofd_StampMore is created on first use and placed below the stamp button or "»".
 * It is hidden when the width changes or after its normal, multi-page or cross-page entry is
 * chosen.
 */
#include "Ofd_ToolBarSelf.h"

#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Lable.h"
#include "Ofd_Messages.h"
#include "Ofd_SettingsFrame.h"
#include "Ofd_StampCursor.h"
#include "ToolBarOverflow.h"
#include "ViewRules.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

// Resource prefix shared by every toolbar image; Image appends a file name to it.
const char* const kImageRoot = ":/images/res/";

QPixmap Image(const QString& name) { return QPixmap(kImageRoot + name); }

// A vertical separator gets line width 0 and mid-line width 1, giving one thin line. Horizontal
// rules keep their defaults and are drawn by the stylesheet set at the end of the constructor.
QFrame* MakeLine(QFrame::Shape shape, const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    if (shape == QFrame::VLine) {
        line->setLineWidth(0);
        line->setMidLineWidth(1);
    }
    return line;
}

// Normal and hover images from the stem; not checkable, so the normal image comes back
// when the pointer leaves.
void SetButtonImages(Ofd_Lable* label, const QString& stem)
{
    label->setPixNomal(Image(stem + "_1_1.png"));
    label->setPixHover(Image(stem + "_1_3.png"));
    label->setPixmap(Image(stem + "_1_1.png"));
    label->setCanbeChecked(false);
}

}  // namespace

Ofd_ToolBarSelf::Ofd_ToolBarSelf(QWidget* parent) : QWidget(parent)
{
    setObjectName("Ofd_ToolBarSelf");
    setWindowTitle("Form");
    resize(1175, 58);

    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(MakeLine(QFrame::HLine, "line_8", this));
    m_row = new QWidget(this);
    m_row->setObjectName("widget");
    column->addWidget(m_row);
    column->addWidget(MakeLine(QFrame::HLine, "line_9", this));

    // This layout must be installed on m_row before the first addButton or addLine call, since
    // both add widgets through m_row->layout().
    auto* row = new QHBoxLayout(m_row);
    row->setObjectName("horizontalLayout_2");
    row->setSpacing(5);
    row->setContentsMargins(8, 3, 0, 3);

    Ofd_Lable* labOpen = addButton("labOpen", "open_file", "打开文件 (Ctrl+O)");
    Ofd_Lable* labSaveAs = addButton("labSaveAs", "save_as", "另存为 (Ctrl+Shift+S)");
    QFrame* line6 = addLine("line_6");
    Ofd_Lable* labPrint = addButton("labPrint", "print", "打印 (Ctrl+P)");
    m_labPointer = addButton("labPointer", "pointer", "选择工具 (拖动选择文字，Ctrl+C 复制)");
    // Must follow addButton, which makes every button non-checkable. This leaves the pointer as
    // the only checkable button on the row.
    m_labPointer->setCanbeChecked(true);
    QFrame* line7 = addLine("line_7");
    Ofd_Lable* labFitWidth = addButton("labFitWidth", "fit_width", "适合宽度");
    Ofd_Lable* labFitPage = addButton("labFitPage", "fit_page", "适合页面");
    QFrame* line3 = addLine("line_3");
    Ofd_Lable* labLeftRotate = addButton("labLeftRotate", "left_rotate", "逆时针旋转");
    Ofd_Lable* labRightRotate = addButton("labRightRotate", "right_rotate", "顺时针旋转");
    QFrame* line5 = addLine("line_5");
    Ofd_Lable* labZoomOut = addButton("labZoomOut", "zoom_out", "缩小 (Ctrl+-)");

    m_comBox = new QComboBox(m_row);
    m_comBox->setObjectName("comBox");
    // The box is editable with NoInsert, so a typed percentage is used but never added to the
    // preset list.
    m_comBox->setEditable(true);
    m_comBox->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : {75, 100, 125, 150, 200, 250, 300})
        m_comBox->addItem(QString::number(percent) + "%");
    // combobox-popup: 0 opens the list as a plain drop-down, so the eight-item limit set below
    // controls its height.
    m_comBox->setStyleSheet("QComboBox{combobox-popup : 0}");
    m_comBox->setMinimumWidth(98);
    m_comBox->setMaxVisibleItems(8);
    m_comBox->setToolTip("缩放比例");
    m_comBox->setAccessibleName("缩放比例");
    row->addWidget(m_comBox);

    Ofd_Lable* labZoomIn = addButton("labZoomIn", "zoom_in", "放大 (Ctrl+=)");
    QFrame* line4 = addLine("line_4");
    Ofd_Lable* labPageUp = addButton("labPageUp", "page_up", "上一页 (PageUp)");

    m_edtCurrPage = new QLineEdit("1", m_row);
    m_edtCurrPage->setObjectName("edtCurrPage");
    m_edtCurrPage->setFixedWidth(70);
    m_edtCurrPage->setMaxLength(5);
    m_edtCurrPage->setAlignment(Qt::AlignCenter);
    // The validator allows 1 to 99999, which agrees with the five-character limit. The check
    // against the real page count happens only when Enter is pressed.
    m_edtCurrPage->setValidator(new QIntValidator(1, 99999, m_edtCurrPage));
    m_edtCurrPage->setToolTip("当前页码");
    m_edtCurrPage->setAccessibleName("当前页码");
    row->addWidget(m_edtCurrPage);
    auto* slash = new QLabel(" / ", m_row);
    slash->setObjectName("label_2");
    row->addWidget(slash);
    m_labTatolPages = new QLabel("9999", m_row);
    m_labTatolPages->setObjectName("labTatolPages");
    m_labTatolPages->setFixedWidth(30);
    m_labTatolPages->setAlignment(Qt::AlignCenter);
    m_labTatolPages->setAccessibleName("总页数");
    row->addWidget(m_labTatolPages);

    Ofd_Lable* labPageDown = addButton("labPageDown", "page_down", "下一页 (PageDown)");
    QFrame* line2 = addLine("line_2");
    Ofd_Lable* labStampMenu = addButton("labStampMenu", "stamp_menu", "签章设置");
    QFrame* line = addLine("line");
    m_labStamp = addButton("labStamp", "stamp", "签章");
    Ofd_Lable* labStamMore = addButton("labStamMore", "stamp_more", "更多签章操作");

    // Sets its images by hand because its file names do not follow the stem pattern of addButton.
    // It also gets no "stem" property.
    auto* labSave = new Ofd_Lable(m_row);
    labSave->setObjectName("labSave");
    labSave->setPixNomal(Image("toolbar_save_as.png"));
    labSave->setPixHover(Image("toolbar_save_as_dis.png"));
    labSave->setPixmap(Image("toolbar_save_as.png"));
    labSave->setCanbeChecked(false);
    labSave->setToolTip("保存 (Ctrl+S)");
    labSave->setAccessibleName("保存");
    row->addWidget(labSave);
    // The stretch pushes find, settings and "»" to the right edge, and the trailing 8 px keeps "»"
    // off the border.
    row->addStretch(1);
    Ofd_Lable* labFind = addButton("labFind", "find", "查找 (Ctrl+F)");
    Ofd_Lable* labSettings = addButton("labSettings", "settings", "设置");
    m_labMore = addButton("labMore", "more", "更多工具");
    row->addSpacing(8);

    // Each section pairs a separator, or none, with the widgets it hides together. addSection
    // returns the id that setCollapseOrder takes, and the row's minimum width is whatever
    // narrowestWidth reports.
    auto* overflow = new ToolBarOverflow(row, m_labMore);
    const int file = overflow->addSection(nullptr, {labOpen, labSaveAs});
    const int tools = overflow->addSection(line6, {labPrint, m_labPointer});
    const int fit = overflow->addSection(line7, {labFitWidth, labFitPage});
    const int rotate = overflow->addSection(line3, {labLeftRotate, labRightRotate});
    const int zoom = overflow->addSection(line5, {labZoomOut, m_comBox, labZoomIn});
    const int page = overflow->addSection(line4, {labPageUp, m_edtCurrPage, slash, m_labTatolPages, labPageDown});
    const int stampSettings = overflow->addSection(line2, {labStampMenu});
    const int stamp = overflow->addSection(line, {m_labStamp, labStamMore, labSave});
    const int findSettings = overflow->addSection(nullptr, {labFind, labSettings});
    // What gives way first at narrow widths: what is least used, or has a shortcut of its own.
    overflow->setCollapseOrder({rotate, fit, file, tools, findSettings, stampSettings, zoom, page, stamp});
    m_row->setMinimumWidth(overflow->narrowestWidth());

    // Uses the "stem" property stored by addButton to name the disabled image; "stamp" gives
    // "stamp_1_2.png". A note about the missing UKey client is appended to the existing tooltip.
    if (!Ofd_Global::m_isInstallQvraClient) {
        for (Ofd_Lable* stampButton : {labStampMenu, m_labStamp, labStamMore}) {
            stampButton->setIsDisable(false);
            stampButton->setPixDisable(Image(stampButton->property("stem").toString() + "_1_2.png"));
            stampButton->setToolTip(stampButton->toolTip() + "（未检测到UKey客户端）");
        }
    }

    // qOverload<> picks the parameterless mousePressed overload of Ofd_Lable for every button
    // connection.
    connect(labOpen, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actOpenTriggered);
    connect(labSaveAs, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::acSaveToPreesed);
    connect(labSave, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::acSavePreesed);
    connect(labPrint, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actPrintTriggered);
    // Reports m_labPointer's checked state as read when the press signal is handled.
    connect(m_labPointer, qOverload<>(&Ofd_Lable::mousePressed), this,
            [this] { emit actPointerToggled(m_labPointer->isChecked()); });
    connect(labFind, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actFindTriggered);
    // Each press creates a new settings frame parented to the top-level window.
    connect(labSettings, qOverload<>(&Ofd_Lable::mousePressed), this, [this] { (new Ofd_SettingsFrame(window()))->show(); });
    connect(labFitWidth, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actFitWidthTriggered);
    connect(labFitPage, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actFitPageTriggered);
    connect(labLeftRotate, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actContrarotateTriggered);
    connect(labRightRotate, qOverload<>(&Ofd_Lable::mousePressed), this,
            &Ofd_ToolBarSelf::actClockwiseRotationTriggered);
    connect(labZoomOut, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::on_actZoomOut_Triggered);
    connect(labZoomIn, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::on_actZoomIn_Triggered);
    // The page_up image goes back one page, the page_down image forward.
    connect(labPageUp, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actPageDownTriggered);
    connect(labPageDown, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::actPageUpTriggered);
    // Chosen from the list, even the item that was current before the zoom changed.
    connect(m_comBox, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { on_zoomInOut(m_comBox->itemText(index)); });
    // A typed percentage counts once, when Enter ends the typing.
    connect(m_comBox->lineEdit(), &QLineEdit::textEdited, this, [this] { m_zoomTyped = true; });
    connect(m_comBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // std::exchange tests the flag and clears it in one step, so only the first Enter after
        // typing emits. For example, typing "180" and pressing Enter twice emits 180 once.
        if (std::exchange(m_zoomTyped, false))
            on_zoomInOut(m_comBox->lineEdit()->text());
    });
    connect(m_edtCurrPage, &QLineEdit::returnPressed, this, &Ofd_ToolBarSelf::on_edtCurrPageReturnPressed);
    connect(labStampMenu, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::on_actStampSettingPreesed);
    connect(m_labStamp, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::on_actNomalStampPreesed);
    connect(labStamMore, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_ToolBarSelf::on_stampMorePreesed);

    // Builds one stylesheet that selects separators by object name. The seven vertical lines get a
    // white border over grey, while line_8 and line_9 draw the rules above and below the row.
    QString style;
    for (const char* line : {"line", "line_2", "line_3", "line_4", "line_5", "line_6", "line_7"})
        style += QString("QFrame#%1 {border:1px solid white; background-color: rgb(205, 205, 205);}\n").arg(line);
    style += "QFrame#line_8 {border-top:1px solid #D5D5D5;}\n";
    style += "QFrame#line_9 {border-bottom:0.5px solid #D5D5D5;border-top:0.5px solid #FFFFFF; "
             "background-color: rgb(255, 255, 255);}\n";
    setStyleSheet(style);
}

// Sets up one standard button: its object name, its stem stored as a dynamic property for later
// image lookups, its images and its tooltip. The accessible name is the tooltip up to " (", so
// "打开文件 (Ctrl+O)" becomes "打开文件".
Ofd_Lable* Ofd_ToolBarSelf::addButton(const char* name, const char* stem, const QString& tip)
{
    auto* label = new Ofd_Lable(m_row);
    label->setObjectName(name);
    label->setProperty("stem", stem);
    SetButtonImages(label, stem);
    label->setToolTip(tip);
    label->setAccessibleName(tip.section(" (", 0, 0));
    m_row->layout()->addWidget(label);
    return label;
}

QFrame* Ofd_ToolBarSelf::addLine(const char* name)
{
    QFrame* line = MakeLine(QFrame::VLine, name, m_row);
    m_row->layout()->addWidget(line);
    return line;
}

QString Ofd_ToolBarSelf::totalPagesText() const { return m_labTatolPages->text(); }

// Reads the percent the box shows, so "125%" gives 125. Text with no number gives 0.
int Ofd_ToolBarSelf::zoomBoxPercent() const { return m_comBox->currentText().remove('%').trimmed().toInt(); }

// Emits only if ViewRules returns a different percent from the current one. Where ZoomInPercent
// hands back the same value, nothing is emitted.
void Ofd_ToolBarSelf::on_actZoomIn_Triggered()
{
    if (ViewRules::ZoomInPercent(zoomBoxPercent()) != zoomBoxPercent())
        emit actZoomInTriggered();
}

void Ofd_ToolBarSelf::on_actZoomOut_Triggered()
{
    if (ViewRules::ZoomOutPercent(zoomBoxPercent()) != zoomBoxPercent())
        emit actZoomOutTriggered();
}

// List items end in "%"; a typed entry may or may not. Text that is no number is ignored.
void Ofd_ToolBarSelf::on_zoomInOut(const QString& text)
{
    bool ok = false;
    // Copies text, because remove changes the string it is called on and text is a const
    // reference. For example, "150 %" becomes 150, while "abc", "0" or "-5" emit nothing.
    const int percent = QString(text).remove('%').trimmed().toInt(&ok);
    if (ok && percent > 0)
        emit zoomInOut(percent);
}

// Shows the percent without emitting anything. A programmatic setEditText does not raise
// textEdited, so m_zoomTyped stays false.
void Ofd_ToolBarSelf::on_setRadioValue(int radio) { m_comBox->setEditText(QString::number(radio) + "%"); }

// Writes the page number into the field and passes the same number on through pageIndexChanged.
void Ofd_ToolBarSelf::on_setEdtCurrPage(int num)
{
    m_edtCurrPage->setText(QString::number(num));
    emit pageIndexChanged(num);
}

void Ofd_ToolBarSelf::on_setLabTatolPages(int num) { m_labTatolPages->setText(QString::number(num)); }

// An empty field is ignored. A number above the shown total is clamped to it before emitting; with
// a total of "12", typing "40" rewrites the field to "12" and emits 12.
void Ofd_ToolBarSelf::on_edtCurrPageReturnPressed()
{
    qDebug() << "Ofd_ToolBar::on_edtCurrPageReturnPressed: " << m_edtCurrPage->text().toInt();
    if (m_edtCurrPage->text().trimmed().isEmpty())
        return;
    const int total = m_labTatolPages->text().toInt();
    if (m_edtCurrPage->text().toInt() > total)
        m_edtCurrPage->setText(QString::number(total));
    emit edtCurrPageReturnPressed(m_edtCurrPage->text().toInt());
}

// Passes false, unlike on_actNomalStampPreesed, which sends true for a cursor change.
void Ofd_ToolBarSelf::on_actStampSettingPreesed()
{
    qDebug() << "Ofd_ToolBar::on_actStampSettingPreesed: " << m_edtCurrPage->text().toInt();
    emit actStampSettingPreesed(false);
}

// Hides the popup and resets the shared Ofd_StampingState plan to a default Ofd_StampPlan before
// emitting. This way, a normal stamp never starts with a previous plan.
void Ofd_ToolBarSelf::on_actNomalStampPreesed()
{
    if (m_stampMore)
        m_stampMore->hide();
    Ofd_StampingState::m_StampPlan = Ofd_StampPlan();
    emit actStampSettingPreesed(true);
}

// The popup is built once, parented to the toolbar's parent so it can lie over the page below the
// toolbar. Its connections are made only at creation, so they never repeat. It is placed again on
// every show, because its anchor may have moved.
void Ofd_ToolBarSelf::on_stampMorePreesed()
{
    if (!m_stampMore) {
        m_stampMore = new Ofd_StampMore(parentWidget());
        connect(m_stampMore, &Ofd_StampMore::stampMorePressed, this, &Ofd_ToolBarSelf::on_actQuitStamp);
        connect(m_stampMore, &Ofd_StampMore::stampNormalPressed, this, &Ofd_ToolBarSelf::on_actNomalStampPreesed);
        connect(m_stampMore, &Ofd_StampMore::stampPagesPressed, this, [this] {
            m_stampMore->hide();
            emit actStampPagesPreesed(false);
        });
        connect(m_stampMore, &Ofd_StampMore::stampRidingPressed, this, [this] {
            m_stampMore->hide();
            emit actStampPagesPreesed(true);
        });
    }
    placeStampMore();
    m_stampMore->show();
    m_stampMore->raise();
}

// Below the stamp button, or below "»" while the stamp buttons are in its menu; never past the
// window's right edge.
void Ofd_ToolBarSelf::placeStampMore()
{
    // m_labStamp is hidden while its section is folded into "»", and the popup then hangs below
    // "»". The position is 15 px left of the anchor and one pixel up from its bottom. x is bounded
    // to [0, host width − popup width]; with a host 800 wide and a popup 94 wide, x 760 becomes
    // 706.
    QWidget* anchor = m_labStamp->isHidden() ? m_labMore : m_labStamp;
    QWidget* host = m_stampMore->parentWidget() ? m_stampMore->parentWidget() : this;
    const QPoint below = anchor->mapTo(host, QPoint(-15, anchor->height() - 1));
    m_stampMore->move(qBound(0, below.x(), host->width() - m_stampMore->width()), below.y());
}

// The popup was placed for the old width: it closes rather than point at the wrong button.
void Ofd_ToolBarSelf::resizeEvent(QResizeEvent* event)
{
    // Only width changes close the popup; a resize that changes height alone leaves it open.
    if (event->oldSize().width() != width())
        closeActQuitStamp();
    QWidget::resizeEvent(event);
}

void Ofd_ToolBarSelf::on_actQuitStamp()
{
    // No Cancel button is offered; any answer but Yes leaves stamping untouched.
    if (Ofd_Messages::Question(this, "是否退出签章？", false) != Ofd_Messages::Yes)
        return;
    // Ends the stamp cursor, then clears the stamping state, then hides the popup.
    Ofd_StampCursor::End();
    Ofd_StampingState::quitStamping();
    if (m_stampMore)
        m_stampMore->hide();
}

void Ofd_ToolBarSelf::setPointerChecked(bool on)
{
    // Calls setIsChecked only when the state differs, so repeating the current state does nothing.
    if (m_labPointer->isChecked() != on)
        m_labPointer->setIsChecked(on);
}

void Ofd_ToolBarSelf::closeActQuitStamp()
{
    // Only hides the popup; the widget and its connections are kept for the next show.
    if (m_stampMore)
        m_stampMore->hide();
}

Ofd_StampMore::Ofd_StampMore(QWidget* parent) : QWidget(parent)
{
    setObjectName("Ofd_StampMore");
    setWindowTitle("Form");
    setFixedSize(94, 240);
    // A plain QWidget subclass paints stylesheet backgrounds only with WA_StyledBackground set, so
    // the white card rule below depends on it.
    setAttribute(Qt::WA_StyledBackground, true);
    // A white card with a frame, set off from the page it opens over.
    setStyleSheet("QWidget#Ofd_StampMore{background-color: rgb(255, 255, 255); border: 1px solid #B8C0C0;"
                  " border-radius: 3px;}");
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(15, 0, 0, 0);

    auto* normal = new Ofd_Lable(this);
    normal->setObjectName("labstampnormal");
    SetButtonImages(normal, "normal_stamp");
    normal->setToolTip("普通签章");
    normal->setAccessibleName("普通签章");
    auto* pages = new Ofd_Lable(this);
    pages->setObjectName("labstamppages");
    SetButtonImages(pages, "multi_stamp");
    pages->setToolTip("多页签章：在多页的同一位置各签一个章");
    pages->setAccessibleName("多页签章");
    auto* riding = new Ofd_Lable(this);
    riding->setObjectName("labstampriding");
    SetButtonImages(riding, "riding_stamp");
    riding->setToolTip("骑缝章：印章等分到多页的边缘");
    riding->setAccessibleName("骑缝章");
    auto* quit = new Ofd_Lable(this);
    quit->setObjectName("labstampquit");
    SetButtonImages(quit, "quit_stamp");
    quit->setMaximumSize(64, 1000);
    quit->setToolTip("退出签章");
    quit->setAccessibleName("退出签章");
    // Stretch 1 gives the four entries equal shares of the fixed 240 px height. The quit entry is
    // capped at 64 px wide.
    for (Ofd_Lable* entry : {normal, pages, riding, quit})
        layout->addWidget(entry, 1);

    connect(normal, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_StampMore::stampNormalPressed);
    connect(pages, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_StampMore::stampPagesPressed);
    connect(riding, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_StampMore::stampRidingPressed);
    // The quit entry's signal is stampMorePressed, which the toolbar connects to on_actQuitStamp.
    connect(quit, qOverload<>(&Ofd_Lable::mousePressed), this, &Ofd_StampMore::stampMorePressed);
}

// Presses on the popup stay in it, so the display window does not close it.
void Ofd_StampMore::mousePressEvent(QMouseEvent* event) { event->accept(); }
