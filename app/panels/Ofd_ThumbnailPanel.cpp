/*
 * Builds the thumbnail panel on top of the list panel. The inherited tree is hidden, and an
 * icon-mode list over a ThumbnailModel is added to the panel's layout instead. Row numbers in the
 * list start at 0, while pages start at 1: clicks add 1 to the row, and SetCurrentPage subtracts 1
 * from the page.
 */
#include "Ofd_ThumbnailPanel.h"

#include "ThumbnailModel.h"

#include <QBoxLayout>
#include <QListView>
#include <QTreeView>

Ofd_ThumbnailPanel::Ofd_ThumbnailPanel(QWidget* parent) : Ofd_BookMark(parent)
{
    treeView()->hide();
    m_model = new ThumbnailModel(this);
    m_list = new QListView(this);
    m_list->setObjectName("thumbnailList");
    m_list->setViewMode(QListView::IconMode);
    // Top-to-bottom flow with wrapping off gives a single column of thumbnails.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(6);
    // Each icon box is 1.5 times as tall as it is wide.
    m_list->setIconSize(QSize(ThumbnailModel::kWidth, ThumbnailModel::kWidth * 3 / 2));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setStyleSheet("QListView{border: none; background-color: rgb(235, 235, 235);}"
                          "QListView::item{color: black; padding: 2px;}"
                          "QListView::item:selected{background-color: rgb(199, 52, 41); color: white;}");
    m_list->setModel(m_model);
    static_cast<QBoxLayout*>(layout())->addWidget(m_list, 1);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { emit pageChosen(index.row() + 1); });
}

void Ofd_ThumbnailPanel::SetDocument(std::shared_ptr<const ofdSession::DocumentSession> session)
{
    // The screen's pixel ratio is passed so that thumbnails can be drawn for the actual device
    // pixels.
    m_model->setDocument(std::move(session), devicePixelRatioF());
}

void Ofd_ThumbnailPanel::SetCurrentPage(int page)
{
    const QModelIndex index = m_model->index(page - 1);
    // A page outside the model's rows, including any page requested before a document is set, is
    // ignored.
    if (!index.isValid())
        return;
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}
