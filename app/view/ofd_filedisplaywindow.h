#pragma once

#include "Ofd_Document.h"
#include "Ofd_JobThread.h"
#include "Ofd_DocumentJobs.h"
#include "Ofd_ScrollArea.h"
#include "Ofd_SignThread.h"
#include "PanelTarget.h"
#include "SignatureVerdict.h"
#include "TextSelection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class QProgressDialog;
class Ofd_FindBar;
class Ofd_FindController;
class Ofd_LeftToolBar;
class Ofd_TextSelector;
class Ofd_ToolBarSelf;
class Ofd_VerdictBar;

// One document in one tab: toolbar, side panel and the page view. It owns the document's
// controller, passes the pages the view wants to it and what it drew back, and turns paging,
// zooming, fitting, rotating, finding, selecting and stamping into changes of the view.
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
    // The first page was on screen.
    bool isShown() const { return m_firstPageShown; }
    Ofd_ToolBarSelf* toolBar() const { return m_toolBar; }
    Ofd_LeftToolBar* leftToolBar() const { return m_leftToolBar; }
    Ofd_VerdictBar* verdictBar() const { return m_verdictBar; }
    Ofd_ScrollArea* scrollArea() const { return m_scrollArea; }
    // Whether a stamp started from this window is under way.
    bool isStamping() const { return m_stampThread != nullptr; }
    Ofd_Document* document() const { return m_document; }
    Ofd_FindBar* findBar() const { return m_findBar; }
    Ofd_FindController* finder() const { return m_finder; }
    Ofd_TextSelector* selector() const { return m_selector; }
    bool isSelectTool() const { return m_selectTool; }
    static constexpr int kPageSpacing = Ofd_ScrollArea::kPageSpacing;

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
    // Opens the details dialog of signature `ref` and verifies it on a job of its own.
    void showVerifyCertificateInfo(int ref);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildLayout();
    void connectToolBar();
    void addShortcuts();
    void loadDocument(const QString& path);
    void documentOpened(int totalPages, const QVector<ofdBase::ST_Box>& boxes);
    void pageReady(const Ofd_page& page);
    // A zoom chosen by the user ends fitting; `anchor` (view pixels) stays where it is.
    void setZoomRatio(float ratio, const QPointF& anchor = QPointF());
    void applyView(const QPointF& anchor);
    void setAngle(int angle);
    enum class Fit { None, Page, Width };
    void fit(Fit how);
    void makeCurrent(int page);
    bool saveAs(const QString& path);
    void connectTextTools();
    void refreshMarks(int page);
    void refreshAllMarks();
    void showMatch(int page, const QRectF& boxMm);
    void textGesture(int page, const TextGesture& gesture);
    void showPageMenu(int page, const QPoint& globalPos);
    void stampAt(int page, const QPointF& centreMm);
    void startStamp(const Ofd_StampJob& job);
    void stampFinished(int result, const QString& message);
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

    Ofd_ScrollArea* m_scrollArea = nullptr;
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
    Fit m_fit = Fit::None;  // kept on resizing until the user zooms
    Ofd_SignThread* m_stampThread = nullptr;
    std::function<bool(const QString&)> m_openElsewhere;
    QElapsedTimer m_openTimer;
};
