/*
 * Builds the seal settings dialog and keeps its controls in step with the seal on show. The caller
 * adds seals with AddSeal, then calls ShowSealByIndex, which sets m_index and resets the name,
 * paging, picture and size fields. The combo box, both size fields and OK then work on shown(),
 * the seal at m_index. OK stores the shown seal, its index and the chosen width in
 * Ofd_StampingState, and emits stampingRequested at most once when the caller asked for it.
 */
#include "Ofd_SealPreviewFrame.h"

#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Lable.h"
#include "Ofd_StampCursor.h"
#include "ViewRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Square preset sizes in millimetres. Combo item 0 is the seal's own size, so item i (1..5) maps
// to kPresets[i-1].
const int kPresets[] = {58, 42, 40, 30, 20};
// The combo index of 其他尺寸: item 0 plus five presets puts it at 6.
constexpr int kOtherSize = 6;

QLineEdit* SizeField(const char* name, const QString& accessible, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // Accepts only whole numbers from 1 to 1000 while typing. A field can still be left empty, and
    // toInt reads that as 0.
    field->setValidator(new QIntValidator(1, 1000, field));
    field->setFixedWidth(70);
    field->setAlignment(Qt::AlignCenter);
    field->setAccessibleName(accessible);
    return field;
}

QLabel* Caption(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* PagingButton(const QString& text, const char* name, const QString& accessible, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setFlat(true);
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

Ofd_SealPreviewFrame::Ofd_SealPreviewFrame(QWidget* parent) : Ofd_DialogFrame("印章设置", QSize(700, 350), parent)
{
    setObjectName("Ofd_SealPreviewFrame");
    findChild<QLabel*>("lab_title")->setObjectName("label_6");
    auto* row = new QHBoxLayout;
    body()->addLayout(row, 1);

    // Left: the seal's name, its picture and the paging between the key's seals.
    auto* left = new QVBoxLayout;
    m_labSealTitle = Caption(QString(), "lab_sealtitle", this);
    m_labSealTitle->setAlignment(Qt::AlignCenter);
    left->addWidget(m_labSealTitle);
    m_labPicture = Caption(QString(), "lab_picture", this);
    m_labPicture->setAlignment(Qt::AlignCenter);
    m_labPicture->setFixedSize(240, 190);
    left->addWidget(m_labPicture, 1);
    auto* paging = new QHBoxLayout;
    m_btnPrevious = PagingButton("<", "btn_pageup", "上一个印章", this);
    m_labIndex = Caption("1/1", "lab_index", this);
    m_btnNext = PagingButton(">", "btn_pagedown", "下一个印章", this);
    paging->addStretch(1);
    paging->addWidget(m_btnPrevious);
    paging->addWidget(m_labIndex);
    paging->addWidget(m_btnNext);
    paging->addStretch(1);
    left->addLayout(paging);
    row->addLayout(left);
    row->addSpacing(30);

    // Right: presets, size and buttons.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(18);
    grid->addWidget(Caption("预设尺寸", "label", this), 0, 0);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName("comboBox");
    m_comboBox->addItem("印章原始尺寸");
    for (int preset : kPresets)
        m_comboBox->addItem(QString("%1 X %1 mm").arg(preset));
    m_comboBox->addItem("其他尺寸");
    grid->addWidget(m_comboBox, 0, 1, 1, 4);
    grid->addWidget(Caption("印章尺寸", "label_2", this), 1, 0);
    m_editWidth = SizeField("editWidth", "印章宽度", this);
    m_editHeight = SizeField("editHeight", "印章高度", this);
    grid->addWidget(m_editWidth, 1, 1);
    grid->addWidget(Caption("宽（mm）", "label_4", this), 1, 2);
    grid->addWidget(Caption("X", "label_3", this), 1, 3);
    grid->addWidget(m_editHeight, 1, 4);
    grid->addWidget(Caption("高（mm）", "label_5", this), 1, 5);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addLayout(grid);
    right->addStretch(1);
    m_btnOk = addOkCancel(right);
    row->addLayout(right, 1);

    connect(m_btnOk, &QPushButton::clicked, this, &Ofd_SealPreviewFrame::on_btn_ok_clicked);
    // ShowSealByIndex ignores an index out of range, so the arrows cannot page past either end.
    connect(m_btnPrevious, &QPushButton::clicked, this, [this] { ShowSealByIndex(m_index - 1); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { ShowSealByIndex(m_index + 1); });
    // activated fires only when the user picks an item, not on setCurrentIndex, so resetting the
    // combo in code never overwrites the size fields.
    connect(m_comboBox, qOverload<int>(&QComboBox::activated), this,
            &Ofd_SealPreviewFrame::on_comboBox_currentIndexChanged);
    connect(m_editWidth, &QLineEdit::textEdited, this, &Ofd_SealPreviewFrame::on_editWidth_textEdited);
    connect(m_editHeight, &QLineEdit::textEdited, this, &Ofd_SealPreviewFrame::on_editHeight_textEdited);
}

// Zoom 1.0 gives the seal's pixel width at 100 %.
int Ofd_SealPreviewFrame::PreviewWidth(double widthMm) { return ViewRules::SealPixelWidth(widthMm, 1.0f); }

void Ofd_SealPreviewFrame::ShowSealByIndex(int index)
{
    // An index out of range leaves the current seal on show.
    if (index < 0 || static_cast<size_t>(index) >= m_seals.size())
        return;
    m_index = index;
    const ofdSession::KeySeal& seal = shown();
    m_labSealTitle->setText(QString::fromStdString(seal.name));
    m_labIndex->setText(QString("%1/%2").arg(index + 1).arg(m_seals.size()));
    m_btnPrevious->setEnabled(index > 0);
    m_btnNext->setEnabled(static_cast<size_t>(index) + 1 < m_seals.size());
    // A newly shown seal starts at its own size.
    m_comboBox->setCurrentIndex(0);
    // Sizes are truncated to whole millimetres: 39.9 mm shows as 39.
    setEditWidthHeight(static_cast<int>(seal.widthMm), static_cast<int>(seal.heightMm));
    // A seal under 1 mm on either side truncates to 0, and OK stays off until a size is chosen.
    m_btnOk->setEnabled(static_cast<int>(seal.widthMm) > 0 && static_cast<int>(seal.heightMm) > 0);
    // Shown at its printed size at 100 %, smaller when it would not fit.
    const QPixmap picture = Ofd_StampCursor::SealPixmap(seal, PreviewWidth(seal.widthMm));
    if (picture.isNull()) {
        m_labPicture->setText("无法显示印章图片");
        return;
    }
    // The picture is scaled down only when it is larger than the 240×190 label, keeping its aspect
    // ratio. A smaller picture shows at its own size.
    m_labPicture->setPixmap(picture.width() > m_labPicture->width() || picture.height() > m_labPicture->height()
                                ? picture.scaled(m_labPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                : picture);
}

void Ofd_SealPreviewFrame::setEditWidthHeight(int width, int height)
{
    m_editWidth->setText(QString::number(width));
    m_editHeight->setText(QString::number(height));
}

void Ofd_SealPreviewFrame::on_comboBox_currentIndexChanged(int index)
{
    if (m_seals.empty())
        return;
    // Index 0 restores the seal's own size, and 1..5 pick a preset square: index 2 gives 42 × 42.
    // 其他尺寸 (6) changes nothing and leaves OK as it was.
    if (index == 0)
        setEditWidthHeight(static_cast<int>(shown().widthMm), static_cast<int>(shown().heightMm));
    else if (index <= static_cast<int>(std::size(kPresets)))
        setEditWidthHeight(kPresets[index - 1], kPresets[index - 1]);
    else
        return;
    // OK is enabled here; on_btn_ok_clicked still refuses a zero size.
    m_btnOk->setEnabled(true);
}

// The other side follows the seal's proportions, truncated to whole millimetres.
void Ofd_SealPreviewFrame::on_editWidth_textEdited(const QString& text)
{
    // A 40 × 30 mm seal with a width of 50 typed in gives 30 × (50 / 40) = 37.5, shown as 37.
    // Empty text gives a width of 0 and turns OK off.
    const int width = text.toInt();
    const float height = static_cast<float>(shown().heightMm) * (static_cast<float>(width) / static_cast<float>(shown().widthMm));
    sizeTyped(width, static_cast<int>(height), width != 0);
}

void Ofd_SealPreviewFrame::on_editHeight_textEdited(const QString& text)
{
    const int height = text.toInt();
    const float width = static_cast<float>(shown().widthMm) * (static_cast<float>(height) / static_cast<float>(shown().heightMm));
    sizeTyped(static_cast<int>(width), height, height != 0);
}

void Ofd_SealPreviewFrame::sizeTyped(int width, int height, bool ok)
{
    setEditWidthHeight(width, height);
    // Any typed size marks the combo as 其他尺寸.
    m_comboBox->setCurrentIndex(kOtherSize);
    m_btnOk->setEnabled(ok);
}

void Ofd_SealPreviewFrame::on_btn_ok_clicked()
{
    const int width = m_editWidth->text().toInt();
    const int height = m_editHeight->text().toInt();
    // A zero on either side, an empty field included, leaves the dialog open.
    if (width == 0 || height == 0 || m_seals.empty())
        return;
    // A copy of the shown seal is stored, so the state does not depend on this dialog's vector.
    Ofd_StampingState::m_SelectedSeal = std::make_shared<const ofdSession::KeySeal>(shown());
    Ofd_StampingState::m_SelectedSealIndex = m_index;
    // Only the width goes into the state; the height field is not stored.
    Ofd_StampingState::m_SealWidth = static_cast<float>(width);
    // exchange clears the request, so one dialog asks for stamping mode at most once.
    if (std::exchange(m_changeCursor, false))
        emit stampingRequested();
    close();
}
