#pragma once

#include "Ofd_Document.h"
#include "Ofd_JobThread.h"
#include "Ofd_SignThread.h"
#include "PanelTarget.h"
#include "SignatureVerdict.h"
#include "Ofd_DocumentJobs.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScrollArea>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class QProgressDialog;
class QVBoxLayout;
class Ofd_FindBar;
class Ofd_FindController;
class Ofd_LeftToolBar;
class Ofd_PictureLable;
class Ofd_TextSelector;
class Ofd_ToolBarSelf;
class Ofd_VerdictBar;

// The scroll area of the pages: reports wheel scrolling, and turns Ctrl+wheel into zoom steps.
class Ofd_ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

signals:
    void mouseWheel();
    // +1 to zoom in, −1 to zoom out.
    void zoomWheel(int direction);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_zoomDelta = 0;
};

// One document in one tab: toolbar, and a column of page labels in a scroll area, each the
// size of its page; only the pages around the current one carry an image. It owns the
// document's controller and turns scrolling, paging, zooming, fitting and rotating into
// controller requests.
class ofd_filedisplaywindow : public QWidget {
    Q_OBJECT
public:
    ofd_filedisplaywindow(const QString& path, QWidget* parent = nullptr);
    ~ofd_filedisplaywindow() override;

    bool getIsDocumentChanged() const;
    // The document's jobs: saving, exporting, printing.
    Ofd_DocumentJobs* jobs() const { return m_jobs; }
    QString getOpenedFileName() const { return m_filePath; }
    // The open-file chooser; the chosen path, empty when cancelled.
    static QString getOpenFileNames(QWidget* parent);
    // Asked with a chosen file before this window opens it; true when it was shown elsewhere.
    void setOpenElsewhere(std::function<bool(const QString&)> openElsewhere) { m_openElsewhere = std::move(openElsewhere); }

    float zoomRatio() const { return m_zoomRatio; }
    int angle() const { return m_angle; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    bool isLoaded() const { return m_loaded; }
    Ofd_ToolBarSelf* toolBar() const { return m_toolBar; }
    Ofd_LeftToolBar* leftToolBar() const { return m_leftToolBar; }
    Ofd_VerdictBar* verdictBar() const { return m_verdictBar; }
    Ofd_ScrollArea* scrollArea() const { return m_scrollArea; }
    const QVector<Ofd_PictureLable*>& pageLabels() const { return m_labels; }
    Ofd_Document* document() const { return m_document; }
    Ofd_FindBar* findBar() const { return m_findBar; }
    Ofd_FindController* finder() const { return m_finder; }
    Ofd_TextSelector* selector() const { return m_selector; }
    bool isSelectTool() const { return m_selectTool; }
    static constexpr int kPageSpacing = 6;

signals:
    void updateToolBarRadioComboBox(int radio);
    void setCurrPageNum(int num);
    void setTatolPageNum(int num);
    void setTitleNane(QString title);
    void closeTab();
    // The first page of the document is on screen.
    void documentShown();
    // A print run or PDF export ended; `ok` when every page was written.
    void outputFinished(bool ok);
    // The verdicts of every signature are shown.
    void signaturesVerified();
    // The document was changed, saved, or a change taken back.
    void modifiedChanged(bool modified);

public slots:
    void openFile();
    void fitPage();
    void fitWidth();
    void clockwiseRotation();
    void contrarotate();
    void zoomIn();
    void zoomOut();
    void zoomOutIn(int radio);
    void pageUp();
    void pageDown();
    void pageIndexChanged(int index);
    void gotoPageByIndex(int index, int step = 0);
    void stampSettingPreesed(bool changeCursor);
    // Multi-page (false) or cross-page (true) stamping: asks for the pages, then stamps as usual.
    void stampPagesPreesed(bool acrossPages);
    // Turns on stamping mode with the selected seal at this window's zoom.
    void startStamping();
    void saveToPreesed();
    // Nothing when the document is unchanged; false when saving failed (the user was told why).
    bool savePreesed();
    // Ctrl+Z: takes back the latest unsaved stamp.
    void undoPreesed();
    void updatePageNum();
    void scrollBarValueChanged(int value);
    void removePageContent(int generation, int index, QSize size);
    void updatePageImageByIndex(int generation, int index, Ofd_page page);
    void showMsg(QString msg, int errorCode);
    void openStarted();
    void openFinished();
    // Opens the find bar (Ctrl+F); F3 and Shift+F3 go to the next and previous match.
    void openFindBar();
    void findNext();
    void findPrevious();
    // The text-selection tool: drags on a page select its text.
    void setSelectTool(bool on);
    // Ctrl+C: the selected text to the clipboard. Ctrl+A: every line of the current page.
    void copySelection();
    void selectPageText();
    // Ctrl+P: the system print dialog, then printing on a job of its own.
    void printPreesed();
    // Prints with a printer already set up (page range, copies, output).
    void print(std::shared_ptr<QPrinter> printer);
    // "另存为PDF": asks for a file, then exports.
    void saveAsPdfPreesed();
    // Writes the document as a PDF file on a job of its own.
    void exportPdf(const QString& path);
    // "导出图片": asks for a folder, then writes every page there as a PNG picture.
    void exportImagesPreesed();
    // Writes every page as "NAME-N.png" into `folder` on a job of its own.
    void exportImages(const QString& folder);
    // The signature panel, every signature verified.
    void showSignatures();
    // The 文档属性 dialog.
    void showProperties();
    // The side panel asks for the contents of the panel it opened.
    void leftToolbarPreesed(QString name);
    // Where a row of the outline or signature list leads: its page, fitted for a "Fit"
    // destination, scrolled to the seal for a signature; nothing for a row that leads nowhere.
    void gotoTarget(const PanelTarget& target);
    // A stamp was added on page `index`: the page is drawn again and every signature verified
    // again.
    void addSignature(int index);

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildLayout();
    void connectToolBar();
    void addShortcuts();
    void loadDocument(const QString& path);
    void documentOpened(int totalPages);
    void setPageSizes(int generation, const QVector<QSize>& sizes);
    // Queues a request, merged with one still waiting; a new view drops the page labels.
    void request(Ofd_Document::RequstType type);
    void startUpdatePages();
    void restartTimer(int ms);
    void setZoomRatio(float ratio);
    void setAngle(int angle);
    void createPageLabels();
    void deletePageLabels();
    QVector<int> pageHeights() const;
    void scrollToPage(int page, int step = 0);
    void applyScrollTarget();
    void makeCurrent(int page);
    bool saveAs(const QString& path);
    void connectTextTools();
    void refreshMarks(int page);
    void showMatch(int page, const QRectF& boxMm);
    void showPageMenu(Ofd_PictureLable* label, const QPoint& at);
    // Runs a print run or an export with a progress dialog that can cancel it.
    void startOutput(Ofd_DocumentJobs::Kind kind, const QString& what, const Ofd_DocumentJobs::Work& work);
    void outputProgress(int done, int total);
    void outputEnded(bool ok, bool cancelled, const QString& error);
    // Runs a change of the document's file on its job, showing that it is busy, and waits.
    bool writeDocument(Ofd_DocumentJobs::Kind kind, const QString& what,
                       const std::function<bool(std::string& error)>& write);
    // Verifies every signature of the document on a job of its own; the verdicts then show
    // on the bar, as badges on the seals and in the signature list.
    void startVerification();
    // Drops the verdicts shown and the result of a verification still running.
    void dropVerification();
    void showVerification(const Ofd_Verification& verification);

    int m_retryTimerId = -1;
    Ofd_ScrollArea* m_scrollArea = nullptr;
    QWidget* m_pagesWidget = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    Ofd_ToolBarSelf* m_toolBar = nullptr;
    Ofd_FindBar* m_findBar = nullptr;
    Ofd_FindController* m_finder = nullptr;
    Ofd_TextSelector* m_selector = nullptr;
    bool m_selectTool = false;
    Ofd_DocumentJobs* m_jobs = nullptr;
    QProgressDialog* m_outputProgress = nullptr;
    QString m_outputWhat;
    Ofd_LeftToolBar* m_leftToolBar = nullptr;
    Ofd_VerdictBar* m_verdictBar = nullptr;
    // The number of the latest verification job; a result of an earlier one is dropped.
    int m_signJob = 0;
    // The latest verification, its document null until it came.
    Ofd_Verification m_verification;
    QHash<int, SignatureVerdict::Status> m_verdicts;
    bool m_opening = false;  // the busy indicator shows for opening the document
    QString m_filePath;
    Ofd_Document* m_document = nullptr;
    float m_zoomRatio = 1.25f;
    int m_angle = 0;
    int m_currentPage = 1;
    int m_totalPages = 0;
    bool m_loaded = false;
    bool m_firstPageShown = false;
    bool m_scrollToCurrent = false;
    bool m_programmaticScroll = false;
    // The position the window scrolled to, kept while the page column is laid out anew and
    // until the user scrolls; −1 for none.
    int m_scrollTarget = -1;
    int m_generation = 0;
    Ofd_Document::RequstType m_pendingType = Ofd_Document::None;
    QVector<QSize> m_pageSizes;
    QVector<Ofd_PictureLable*> m_labels;
    std::function<bool(const QString&)> m_openElsewhere;
    QElapsedTimer m_openTimer;
};
