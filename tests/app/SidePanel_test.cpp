/*
 * Drives the viewer's left side panels and the signature views built on them through simulated
 * clicks, drags and menu actions, and checks their results against the session's own verification
 * and the command-line tool's JSON output. initTestCase redirects the home and config folders,
 * installs the shared progress dialog, creates a soft key and writes the stamped and outlined
 * documents that most tests reopen. Each test then opens its own window or toolbar, waits for
 * rendering or verification through the fixture waits, and compares what the widgets show.
 * Background signing and verification threads are awaited at the end of the tests that start them
 * and again in cleanupTestCase.
 */
#include "AttachmentFiles.h"
#include "DocumentSession.h"
#include "Ofd_AttachmentPanel.h"
#include "Ofd_BookMark.h"
#include "Ofd_CertificationInfo.h"
#include "Ofd_Global.h"
#include "Ofd_InvoiceInfo.h"
#include "Ofd_Lable.h"
#include "Ofd_LeftToolBar.h"
#include "Ofd_ProgressDialog.h"
#include "Ofd_SignThread.h"
#include "Ofd_SignatureVerificationinfo.h"
#include "Ofd_StampCursor.h"
#include "Ofd_VerdictBar.h"
#include "Ofd_ThumbnailPanel.h"
#include "ThumbnailModel.h"
#include "SignatureVerdict.h"
#include "SignedFixtures.h"
#include "TestFiles.h"
#include "TrustFolder.h"
#include "VerdictBadge.h"
#include "ViewerFixtures.h"
#include "WindowWaits.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QContextMenuEvent>
#include <QListView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Two outline entries: the first goes to page 2 with an XYZ destination, the second to page 3 with
// a Fit destination; outlineRowsJumpAndFit expects a fixed zoom for the first and a fitted one for
// the second.
const char* const kOutline =
    "<ofd:Outlines><ofd:OutlineElem Title=\"第二页\"><ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:Goto>"
    "<ofd:Dest Type=\"XYZ\" PageID=\"2\"/></ofd:Goto></ofd:Action></ofd:Actions></ofd:OutlineElem>"
    "<ofd:OutlineElem Title=\"第三页全页\"><ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:Goto>"
    "<ofd:Dest Type=\"Fit\" PageID=\"3\"/></ofd:Goto></ofd:Action></ofd:Actions></ofd:OutlineElem></ofd:Outlines>";

// Invoice XML whose fields and two goods lines are checked cell by cell in the invoice dialog; the
// second goods line has only an item and an amount, so its other columns stay empty in the
// exported text.
const char* const kInvoice =
    "<eInvoice xmlns:fp=\"urn:fp\"><fp:InvoiceCode>044031900111</fp:InvoiceCode><fp:InvoiceNo>12345678</fp:InvoiceNo>"
    "<fp:IssueDate>2020年10月04日</fp:IssueDate><fp:InvoiceCheckCode>8888 9999</fp:InvoiceCheckCode>"
    "<fp:Buyer><fp:BuyerName>甲公司</fp:BuyerName><fp:BuyerTaxID>91110000A</fp:BuyerTaxID></fp:Buyer>"
    "<fp:Seller><fp:SellerName>乙公司</fp:SellerName><fp:SellerTaxID>91320000B</fp:SellerTaxID></fp:Seller>"
    "<fp:TaxInclusiveTotalAmount>113.00</fp:TaxInclusiveTotalAmount><fp:TaxTotalAmount>13.00</fp:TaxTotalAmount>"
    "<fp:TaxExclusiveTotalAmount>100.00</fp:TaxExclusiveTotalAmount><fp:GoodsInfos>"
    "<fp:GoodsInfo><fp:Item>*办公用品*纸</fp:Item><fp:Quantity>2</fp:Quantity><fp:Price>30</fp:Price>"
    "<fp:Amount>60.00</fp:Amount><fp:TaxScheme>13%</fp:TaxScheme><fp:TaxAmount>7.80</fp:TaxAmount></fp:GoodsInfo>"
    "<fp:GoodsInfo><fp:Item>*办公用品*笔</fp:Item><fp:Amount>40.00</fp:Amount></fp:GoodsInfo>"
    "</fp:GoodsInfos></eInvoice>";

// Side-panel strip buttons are labels that act on a left click, so pressing one is a plain mouse
// click on it.
void Press(Ofd_Lable* label) { QTest::mouseClick(label, Qt::LeftButton); }

// What the viewer and the tool verify with.
ofdBase::VerifyOptions DefaultOptions() { return ofdSession::VerifyOptionsFor(ofdSession::DefaultTrustFolder()); }

// Maps the tool's JSON status string to a verdict status; any name other than "valid" or
// "invalid", an empty one included, becomes Unknown.
SignatureVerdict::Status StatusNamed(const QString& name)
{
    return name == "valid" ? SignatureVerdict::Status::Valid
         : name == "invalid" ? SignatureVerdict::Status::Invalid : SignatureVerdict::Status::Unknown;
}

// The label of a check in the details dialog.
QString CheckLabel(const QString& check)
{
    // Three checks have labels with their own object names in the details dialog; every other
    // check name is looked up as "lab_check_" plus the name, e.g. "trust" gives "lab_check_trust".
    return check == "signature" ? "lab_signvalid"
         : check == "integrity" ? "lab_documentchanged"
         : check == "certificatePeriod" ? "lab_signervalid" : "lab_check_" + check;
}

// A pointer move straight to the widget (the test platform moves no real pointer).
void MoveMouse(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons)
{
    // The event carries both the local and the mapped global position, and the held buttons, so
    // the widget's move handler can tell hovering (NoButton) from dragging (LeftButton).
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    // Sent directly rather than posted, so the widget has handled the move before the next test
    // step reads its cursor or width.
    QApplication::sendEvent(widget, &move);
}

// Clicks the row of the panel's tree whose shown title is `title`.
bool ClickRow(Ofd_BookMark* panel, const QString& title)
{
    // Returns false when no row has exactly that text, so callers can fail with QVERIFY instead of
    // clicking on nothing.
    QTreeView* view = panel->treeView();
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
    // The search starts at the model's first top-level row and descends into children, stopping at
    // the first match.
    if (found.isEmpty())
        return false;
    // Scrolling first keeps the visual rectangle inside the viewport; a row scrolled out of view
    // would be clicked outside the tree.
    view->scrollTo(found[0]);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found[0]).center());
    return true;
}

// Renders the row's decoration icon at 16×16 so it can be compared pixel for pixel with a verdict
// icon rendered at the same size.
QImage IconOf(const QModelIndex& index) { return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(); }

// The details dialogs open now.
QList<Ofd_SignatureVerificationinfo*> DetailsDialogs()
{
    // Only visible dialogs are counted, so a dialog that was closed but not yet deleted does not
    // add to the count.
    QList<Ofd_SignatureVerificationinfo*> dialogs;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<Ofd_SignatureVerificationinfo*>(widget))
            if (dialog->isVisible())
                dialogs.append(dialog);
    return dialogs;
}

// Returns a placeholder naming the object when no such label exists, so a missing label fails a
// text comparison with its name in the message.
QString LabelText(QWidget* parent, const QString& name)
{
    auto* label = parent->findChild<QLabel*>(name);
    return label ? label->text() : QString("(no label %1)").arg(name);
}

// The box of the seal's red pixels in a page image.
QRect RedBox(const QImage& page)
{
    // Converting to RGB32 lets each scan line be read as an array of QRgb values whatever the page
    // image's original format.
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle; if no pixel passes the colour test the result stays null.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) > 150 && qGreen(line[x]) < 110 && qBlue(line[x]) < 110)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Receives file URLs that QDesktopServices would otherwise hand to the desktop, so the test can
// see which file was opened without launching anything.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The slot name must match the method name given to setUrlHandler, which calls it by that
    // name.
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// Each private slot is one test function run by QTest in declaration order, after initTestCase and
// before cleanupTestCase.
class SidePanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void onePanelAtATime();
    void thumbnailsGoToPagesAndMarkTheCurrentOne();
    void draggingTheEdgeWidensThePanel();
    void outlineRowsJumpAndFit();
    void signatureListAndSealRows();
    void lateSignatureListsChangeNothing();
    void aStampRefreshesTheOpenSignatureList();
    void overlayClickShowsTheChecksOfThatSignature();
    void overlaysLieOverTheSeals();
    void attachmentsOpenSaveAndShowInvoices();
    void unreadableAttachmentListIsTold();
    void corpusAttachments();
    void corpusVerdictsAreThoseOfTheTool();
    void pageRequestsLeaveABusyIndicatorOfOthersShown();
    void theVerdictShowsOnTheBarAndTheSeals();
    void aDigitalSignatureOpensFromTheList();
    void trustingACertificateVerifiesAgain();

private:
    // The two-signature document written by initTestCase; tests that add signatures work on a copy
    // so the others keep finding two.
    QString stamped() const { return m_folder.filePath("stamped.ofd"); }

    // Temporary home for HOME and the XDG folders, removed with the test object.
    QTemporaryDir m_home;
    // Holds the soft key and every document the tests write, plus files saved or run by them.
    QTemporaryDir m_folder;
    // Owned here and also published through Ofd_Global, so tests can ask whether the shared busy
    // indicator is showing.
    Ofd_ProgressDialog* m_progress = nullptr;
};

void SidePanelTest::initTestCase()
{
    // The environment is redirected before any window is created, so settings and state written by
    // the viewer land in the temporary home and not in the user's.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toLocal8Bit());
    m_progress = new Ofd_ProgressDialog;
    // Installed globally before any document opens, since the viewer's show and hide calls go
    // through Ofd_Global.
    Ofd_Global::m_ProgressDialog = m_progress;
    // The signing key must exist before the stamped document is written and before
    // aStampRefreshesTheOpenSignatureList logs in.
    QVERIFY(MakeSoftKey(m_folder.path()));
    // Three pages with two seals; the tests below find them on the pages shown as 2 and 3, at
    // 30,40 and 120,200.
    QVERIFY(WriteStampedDocument(stamped(), 3, {{1, ofdBase::ST_Box(30, 40, 42, 42)}, {2, ofdBase::ST_Box(120, 200, 40, 40)}}));

    ofdTest::PackageBuilder outlined;
    // The standard document's Document.xml is replaced by one of three pages that carries the
    // outline.
    outlined.AddStandardDocument({"", "", ""})
        .Remove("Doc_0/Document.xml")
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(3, "", kOutline));
    QVERIFY(outlined.WriteZip(m_folder.filePath("outlined.ofd").toStdString()));
}

void SidePanelTest::cleanupTestCase()
{
    // Controllers of closed windows end on their own; here, before the test program does.
    Ofd_Document::WaitForRetired();
    // Background verification and signing threads are joined before the progress dialog is
    // unpublished and deleted, so none of them is still running when it goes.
    Ofd_SignThread::WaitForAll();
    Ofd_Global::m_ProgressDialog = nullptr;
    delete m_progress;
}

void SidePanelTest::onePanelAtATime()
{
    // A bare toolbar with no document: panels open and close, but lists arrive only through the
    // setters called later.
    Ofd_LeftToolBar bar;
    QSignalSpy asked(&bar, &Ofd_LeftToolBar::signalToolBarClicked);
    bar.show();
    Press(bar.outlineButton());
    QVERIFY(bar.outlinePanel());
    QCOMPARE(bar.outlinePanel()->Title(), QString("大纲"));
    QVERIFY(bar.outlineButton()->isChecked());
    // The signal names the strip button that asked for its panel; takeFirst removes this emission
    // from the spy.
    QCOMPARE(asked.takeFirst()[0].toString(), QString("labOutlineMark"));

    Press(bar.signButton());
    QVERIFY(!bar.outlinePanel());
    QVERIFY(bar.signaturePanel());
    QCOMPARE(bar.signaturePanel()->Title(), QString("数字签名"));
    QVERIFY(!bar.outlineButton()->isChecked());
    QVERIFY(bar.signButton()->isChecked());

    Press(bar.attachButton());
    QVERIFY(!bar.signaturePanel());
    QVERIFY(bar.attachmentPanel());
    QCOMPARE(bar.attachmentPanel()->Title(), QString("附件"));
    QVERIFY(!bar.signButton()->isChecked());

    Press(bar.attachButton());
    QVERIFY(!bar.attachmentPanel());
    QVERIFY(!bar.attachButton()->isChecked());
    // Three presses opened panels (outline, signature, attachment) and one emission was taken,
    // leaving 2; the last press closed the attachment panel and emitted nothing.
    QCOMPARE(asked.size(), 2);  // closing asks for nothing

    // Each panel's close button closes it and unchecks its strip button.
    for (Ofd_Lable* button : {bar.outlineButton(), bar.signButton(), bar.attachButton()}) {
        Press(button);
        QVERIFY(button->isChecked());
        // Looked up by the base type, which finds the panel of each of the three buttons; the
        // panel must be gone again after its close label is pressed.
        auto* panel = bar.findChild<Ofd_BookMark*>();
        QVERIFY(panel);
        Press(panel->closeLabel());
        QVERIFY(!button->isChecked());
        QVERIFY(!bar.findChild<Ofd_BookMark*>());
    }

    // A list for a panel that is not open is dropped.
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(m_folder.filePath("outlined.ofd").toStdString(), error);
    QVERIFY(session);
    // No panel is open, so this list is discarded and nothing is created.
    bar.setSignatures(*session->Document(), {});
    Press(bar.outlineButton());
    // A signature list arriving while the outline panel is open leaves the outline tree without a
    // model.
    bar.setSignatures(*session->Document(), {});
    QVERIFY(!bar.outlinePanel()->treeView()->model());
    bar.setOutlines(*session->Document());
    QCOMPARE(bar.outlinePanel()->treeView()->model()->rowCount(), 2);
    QVERIFY(bar.outlinePanel()->emptyLabel()->isHidden());
    // A document without signatures says so instead of showing an empty tree.
    Press(bar.signButton());
    bar.setSignatures(*session->Document(), {});
    // With an empty signature list the tree is hidden and the empty label carries the message
    // instead.
    QVERIFY(bar.signaturePanel()->treeView()->isHidden());
    QCOMPARE(bar.signaturePanel()->emptyLabel()->text(), QString("此文档没有签章"));
}

void SidePanelTest::thumbnailsGoToPagesAndMarkTheCurrentOne()
{
    // The window is opened on the stamped three-page document, so the thumbnail list has one row
    // per page.
    ofd_filedisplaywindow window(stamped());
    QVERIFY(ShowAndWait(window));
    Ofd_LeftToolBar* bar = window.leftToolBar();
    Press(bar->thumbnailButton());
    Ofd_ThumbnailPanel* panel = bar->thumbnailPanel();
    QVERIFY(panel);
    QCOMPARE(panel->Title(), QString("缩略图"));
    QCOMPARE(panel->model()->rowCount(), 3);
    // Row 0 is current because the window opens on its first page.
    QCOMPARE(panel->listView()->currentIndex().row(), 0);

    // Drawn off the interface thread once its row shows, at the panel's width.
    QTRY_VERIFY_WITH_TIMEOUT(panel->model()->isDrawn(0), 30000);
    // One pixel of slack is allowed below ThumbnailModel::kWidth for rounding when scaling the
    // page to the panel's width.
    QVERIFY(panel->model()->index(0).data(Qt::DecorationRole).value<QImage>().width() >= ThumbnailModel::kWidth - 1);

    const QModelIndex third = panel->model()->index(2);
    panel->listView()->scrollTo(third);
    QTest::mouseClick(panel->listView()->viewport(), Qt::LeftButton, {},
                      panel->listView()->visualRect(third).center());
    // Rows are zero-based while pages are one-based: clicking row 2 shows page 3.
    QCOMPARE(window.currentPage(), 3);
    window.gotoPageByIndex(2);
    // gotoPageByIndex takes a one-based page number; page 2 marks row 1 as current.
    QCOMPARE(panel->listView()->currentIndex().row(), 1);
}

void SidePanelTest::draggingTheEdgeWidensThePanel()
{
    Ofd_LeftToolBar bar;
    bar.resize(400, 600);
    bar.show();
    // The rightmost column of the toolbar is the drag edge.
    const QPoint edge(bar.width() - 1, 300);
    MoveMouse(&bar, edge, Qt::NoButton);
    QTest::mousePress(&bar, Qt::LeftButton, {}, edge);
    MoveMouse(&bar, edge + QPoint(80, 0), Qt::LeftButton);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, edge + QPoint(80, 0));
    // Dragging the edge while no panel is open must not create or widen anything.
    QVERIFY(!bar.findChild<Ofd_BookMark*>());  // with no panel open the edge does nothing

    Press(bar.outlineButton());
    QTRY_VERIFY(bar.outlinePanel()->isVisible());
    // Shrinks the bar to the panel so its right edge is the panel's edge before the drag.
    bar.adjustSize();
    const int before = bar.outlinePanel()->width();
    const QPoint right(bar.width() - 1, 300);
    MoveMouse(&bar, right, Qt::NoButton);
    // Hovering the edge without a button gives the horizontal resize cursor, which is what marks
    // the start of a drag.
    QCOMPARE(bar.cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(&bar, Qt::LeftButton, {}, right);
    MoveMouse(&bar, right + QPoint(80, 0), Qt::LeftButton);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, right + QPoint(80, 0));
    // An 80-pixel drag must raise the minimum width by at least 70, leaving 10 pixels for the
    // edge's hit zone and rounding; the message shows the width reached.
    QVERIFY2(bar.outlinePanel()->minimumWidth() >= before + 70, qPrintable(QString::number(bar.outlinePanel()->minimumWidth())));
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);

    // Another panel opens as wide: the page beside it does not move.
    const int widened = bar.outlinePanel()->width();
    Press(bar.attachButton());
    QTRY_VERIFY(bar.attachmentPanel()->isVisible());
    // The attachment panel takes the width the outline panel was widened to.
    QCOMPARE(bar.attachmentPanel()->width(), widened);
}

void SidePanelTest::outlineRowsJumpAndFit()
{
    ofd_filedisplaywindow window(m_folder.filePath("outlined.ofd"));
    QVERIFY(ShowAndWait(window));
    Press(window.leftToolBar()->outlineButton());
    Ofd_BookMark* panel = window.leftToolBar()->outlinePanel();
    QVERIFY(panel);
    QCOMPARE(panel->treeView()->model()->rowCount(), 2);

    QVERIFY(ClickRow(panel, "第二页"));
    QCOMPARE(window.currentPage(), 2);
    // An XYZ destination here sets the zoom to 1.25.
    QCOMPARE(window.zoomRatio(), 1.25f);

    QVERIFY(ClickRow(panel, "第三页全页"));
    QCOMPARE(window.currentPage(), 3);
    // A Fit destination fits the whole page into the view's height, which for this window means a
    // zoom below 1.
    QVERIFY2(window.zoomRatio() < 1.0f, "fitted to the view's height");
    QVERIFY(WaitUntilIdle(&window));

    const QModelIndex first = panel->treeView()->model()->index(0, 0);
    // Called directly because a hover cannot be simulated without a real pointer on this platform.
    panel->slotTreeviewItemEntered(first);
    QCOMPARE(panel->treeView()->toolTip(), QString("第二页"));
}

void SidePanelTest::signatureListAndSealRows()
{
    ofd_filedisplaywindow window(stamped());
    QVERIFY(ShowAndWait(window));
    Press(window.leftToolBar()->signButton());
    Ofd_BookMark* panel = window.leftToolBar()->signaturePanel();
    QVERIFY(panel);
    // Verification runs after opening, so the model may appear late; up to 60 seconds are allowed
    // for both seals to be listed.
    QTRY_VERIFY_WITH_TIMEOUT(panel->treeView()->model() && panel->treeView()->model()->rowCount() == 2, 60000);
    // Verifying the list must not raise the shared busy indicator.
    QVERIFY(!m_progress->isVisible());

    // The rows tell what verification tells.
    const auto reports = window.document()->session()->VerifyAll();
    QAbstractItemModel* model = panel->treeView()->model();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex seal = model->index(row, 0);
        // Rows follow the session's VerifyAll order: each top row is the signer and its first
        // child the verdict text.
        QCOMPARE(seal.data().toString(), QString::fromStdString(reports[static_cast<size_t>(row)].signer));
        QCOMPARE(model->index(0, 0, seal).data().toString(),
                 SignatureVerdict::ListText(reports[static_cast<size_t>(row)]));
        QVERIFY(panel->treeView()->isExpanded(seal));
    }
    // Under the second seal, child 1 gives the kind and child 3 the page where the seal lies.
    QCOMPARE(model->index(1, 0, model->index(1, 0)).data().toString(), QString("类型：签章"));
    QCOMPARE(model->index(3, 0, model->index(1, 0)).data().toString(), QString("域：位于第3页"));

    // A seal row scrolls the seal into view on its page.
    QVERIFY(ClickRow(panel, "域：位于第3页"));
    QCOMPARE(window.currentPage(), 3);
    // Page 3 starts two page heights plus two spacings down; the 1410-pixel page height is the one
    // this window renders for the document.
    const int pageTop = 2 * (1410 + ofd_filedisplaywindow::kPageSpacing);
    // The seal's 200 vertical offset scaled by 1.25, 1.34 and 72/25.4 gives 949.6, truncated to
    // 949 pixels.
    const int sealTop = static_cast<int>(200 * 1.25 * 1.34 * 72 / 25.4);
    QScrollBar* scroll = window.scrollArea()->verticalScrollBar();
    // The view scrolls so the seal sits 20 pixels below the viewport top, clamped to the scroll
    // bar's maximum when the document ends sooner.
    QTRY_VERIFY(scroll->value() == qMin(scroll->maximum(), pageTop + sealTop - 20));
}

void SidePanelTest::lateSignatureListsChangeNothing()
{
    // Created on the heap so the test can delete it while verifications are still running.
    auto* window = new ofd_filedisplaywindow(stamped());
    QSignalSpy verified(window, &ofd_filedisplaywindow::signaturesVerified);
    window->resize(1200, 700);
    window->show();
    QVERIFY(WaitUntilShown(window));
    Ofd_LeftToolBar* bar = window->leftToolBar();

    // Closed before the verdicts came: nothing opens it again, and verifying blocks nothing.
    Press(bar->signButton());
    // The second press closes the panel that the first one opened, before the verdicts can arrive.
    Press(bar->signButton());
    QVERIFY(!m_progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!verified.isEmpty(), 60000);
    // The verdicts arriving after the close must not reopen the panel.
    QVERIFY(!bar->signaturePanel());

    // Opened later, it shows the verdicts at once.
    Press(bar->signButton());
    // Reopening uses the verdicts already held, so the model is present at once with no wait.
    QVERIFY(bar->signaturePanel()->treeView()->model());
    QCOMPARE(bar->signaturePanel()->treeView()->model()->rowCount(), 2);

    // A verification overtaken by a newer one shows nothing; the tab closes while one runs.
    window->addSignature(1);
    // The second request supersedes the first; the window is then deleted while they run.
    window->addSignature(1);
    delete window;
    Ofd_SignThread::WaitForAll();
    // Joining the threads and then processing events delivers any queued result; the spy still
    // holds only the first emission, so neither the superseded nor the orphaned verification
    // reported.
    QCoreApplication::processEvents();
    QCOMPARE(verified.size(), 1);
}

void SidePanelTest::aStampRefreshesTheOpenSignatureList()
{
    const QString path = m_folder.filePath("restamped.ofd");
    // A copy is stamped so the shared document keeps its two signatures for the other tests.
    QVERIFY(QFile::copy(stamped(), path));
    ofd_filedisplaywindow window(path);
    QVERIFY(ShowAndWait(window));
    Press(window.leftToolBar()->signButton());
    QTRY_VERIFY_WITH_TIMEOUT(window.leftToolBar()->signaturePanel()->treeView()->model(), 60000);
    QCOMPARE(window.leftToolBar()->signaturePanel()->treeView()->model()->rowCount(), 2);

    ofdSession::StampWorkflow workflow;
    QVERIFY(workflow.Login("2468").ok);
    // Stamps page index 0, shown as page 1, at 60,60 with a 40×40 box.
    QVERIFY(workflow.Stamp(*window.document()->session(), 0, 0, ofdBase::ST_Box(60, 60, 40, 40)).ok);
    // Tells the window a signature was added, which refreshes the open list from two rows to three
    // and puts a seal on page 1.
    window.addSignature(1);
    QTRY_VERIFY_WITH_TIMEOUT(window.leftToolBar()->signaturePanel()->treeView()->model()->rowCount() == 3, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(ShownPage(&window, 1).seals().size(), 1, 60000);
    QVERIFY(WaitUntilIdle(&window));
    // The last re-verification is joined before the window is destroyed at the end of the scope.
    Ofd_SignThread::WaitForAll();
}

void SidePanelTest::overlayClickShowsTheChecksOfThatSignature()
{
    ofd_filedisplaywindow window(stamped());
    QVERIFY(ShowAndWait(window));
    QCOMPARE(ShownPage(&window, 3).seals().size(), 1);
    // The seal on page 3 is the session's second signature; signature indexes here are one-based.
    QCOMPARE(ShownPage(&window, 3).seals()[0].index, 2);
    const QPoint overlay = SealInView(&window, 3, 2);
    QWidget* pages = window.scrollArea()->viewport();

    // Not while stamping: the click is the page's (which ends stamping without a seal chosen).
    ofdSession::KeySeal seal;
    // A 40×40 red seal picture is enough to start stamp mode; nothing is signed with it.
    seal.widthMm = seal.heightMm = 40;
    seal.picture = QImage(400, 400, QImage::Format_ARGB32);
    seal.picture.fill(Qt::red);
    Ofd_StampCursor::Begin(seal, 40, 1.25f);
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, overlay);
    // While stamping, the click belongs to the page: it ends stamp mode without a seal chosen, and
    // no dialog opens.
    QVERIFY(DetailsDialogs().isEmpty());
    QVERIFY(!Ofd_StampCursor::IsActive());

    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, overlay);
    // Out of stamp mode the same click on the overlay opens that signature's details dialog.
    QCOMPARE(DetailsDialogs().size(), 1);
    Ofd_SignatureVerificationinfo* dialog = DetailsDialogs()[0];
    QCOMPARE(dialog->parentWidget(), &window);
    const ofdSession::SignatureReport report = window.document()->session()->Verify(2, DefaultOptions());
    // The dialog fills in the background; waiting for the signer's name means the other labels are
    // set too.
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(dialog, "lab_certificatecn"), QString::fromStdString(report.signer), 60000);
    for (const SignatureVerdict::CheckLine& check : SignatureVerdict::CheckLines(report))
        QCOMPARE(LabelText(dialog, CheckLabel(check.name)), check.text);
    QCOMPARE(LabelText(dialog, "lab_signvalid"), QString("-签名有效"));
    QCOMPARE(LabelText(dialog, "lab_documentchanged"), QString("-自应用本签名以来，“文档”未被修改"));
    // The demo maker is trusted, in the test's own trust folder.
    QCOMPARE(LabelText(dialog, "lab_check_trust"), QString("-签名证书链可信"));
    QCOMPARE(LabelText(dialog, "lab_checkmethod"), QString("SM3"));
    // The software the signature file names (this system's stamper here).
    QCOMPARE(LabelText(dialog, "lab_signtool"), QString("SolvaneReader 1.0（QVRA）"));
    // The certificate dialog's items are keyed by their shown field names.
    QCOMPARE(dialog->certificateDialog()->Items().value("版本"), QString("V3"));
    QVERIFY(!dialog->certificateDialog()->Items().value("有效截止日期").isEmpty());

    // The context menu's "验章" opens another.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, overlay, pages->mapToGlobal(overlay));
    // Sent directly to the viewport at the overlay, as a right click would do.
    QApplication::sendEvent(pages, &menuEvent);
    QMenu* menu = window.scrollArea()->findChild<QMenu*>("sealMenu");
    QVERIFY(menu);
    QCOMPARE(menu->actions()[0]->text(), QString("验章"));
    // The first action opens a second details dialog; the menu is closed by hand since triggering
    // does not close it here.
    menu->actions()[0]->trigger();
    menu->close();
    QCOMPARE(DetailsDialogs().size(), 2);
    for (Ofd_SignatureVerificationinfo* open : DetailsDialogs())
        open->close();
    // Both dialogs' verifications are joined before the window goes.
    Ofd_SignThread::WaitForAll();
}

void SidePanelTest::overlaysLieOverTheSeals()
{
    ofd_filedisplaywindow window(stamped());
    QVERIFY(ShowAndWait(window));
    window.gotoPageByIndex(2);
    // Three zooms with four turns each check the overlay against the drawn seal in twelve view
    // states.
    for (int percent : {125, 75, 200}) {
        window.zoomOutIn(percent);
        for (int turn = 0; turn < 4; ++turn) {
            // The first turn keeps the rotation left over from before; later turns rotate once
            // more.
            if (turn > 0)
                window.clockwiseRotation();
            // Waits until the page is redrawn for the new zoom or angle, its seal item exists and
            // no rendering is pending.
            QTRY_VERIFY_WITH_TIMEOUT(PageDrawn(&window, 2) && ShownPage(&window, 2).seals().size() == 1
                                         && !window.document()->isBusy(),
                                     60000);
            QVERIFY(WaitUntilIdle(&window));
            const QRect overlay = ShownPage(&window, 2).seals()[0].rect();
            const QRect red = RedBox(ShownPage(&window, 2).image());
            // The overlay rectangle must enclose every red pixel; the message gives the zoom and
            // angle that failed.
            QVERIFY2(overlay.contains(red), qPrintable(QString("%1 %2°").arg(percent).arg(window.angle())));
            // The seal picture keeps a margin inside its box, the same on every side.
            const int left = red.left() - overlay.left(), right = overlay.right() - red.right();
            const int top = red.top() - overlay.top(), bottom = overlay.bottom() - red.bottom();
            // Margins may differ by at most 2 pixels between opposite sides and must stay under a
            // tenth of the overlay's width, so the overlay is neither shifted nor oversized.
            QVERIFY2(std::abs(left - right) <= 2 && std::abs(top - bottom) <= 2 && left < overlay.width() / 10,
                     qPrintable(QString("overlay %1,%2 %3x%4, seal %5,%6 %7x%8").arg(overlay.x()).arg(overlay.y())
                                    .arg(overlay.width()).arg(overlay.height()).arg(red.x()).arg(red.y())
                                    .arg(red.width()).arg(red.height())));
        }
        // A final turn after each zoom makes four turns per zoom before the next zoom begins.
        window.clockwiseRotation();
    }
    // A page drawn again gets its seal items anew, not beside the old ones.
    QTRY_VERIFY_WITH_TIMEOUT(PageDrawn(&window, 2), 60000);
    QVERIFY(WaitUntilIdle(&window));
    // A re-verification redraws the page; afterwards it must still carry exactly one seal item.
    window.addSignature(2);
    QTRY_VERIFY_WITH_TIMEOUT(PageDrawn(&window, 2), 60000);
    QVERIFY(WaitUntilIdle(&window));
    QCOMPARE(ShownPage(&window, 2).seals().size(), 1);

    // A page still held is not drawn again when the view moves away and back.
    const qint64 kept = ShownPage(&window, 2).image().cacheKey();
    window.gotoPageByIndex(1);
    QVERIFY(WaitUntilIdle(&window));
    window.gotoPageByIndex(2);
    QVERIFY(WaitUntilIdle(&window));
    QCOMPARE(ShownPage(&window, 2).image().cacheKey(), kept);
}

void SidePanelTest::attachmentsOpenSaveAndShowInvoices()
{
    // Three attachments: the first has a name with a parent-folder prefix and a listed size of 1,
    // the second is an invoice, the third names a file absent from the package with a listed size
    // of 2.5.
    const std::string list =
        "<ofd:Attachments xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:Attachment ID=\"1\" Name=\"../说明.txt\" Format=\"txt\" CreationDate=\"2021-03-15T08:30:00\" Size=\"1\">"
        "<ofd:FileLoc>notes.txt</ofd:FileLoc></ofd:Attachment>"
        "<ofd:Attachment ID=\"2\" Name=\"发票\" Format=\"xml\"><ofd:FileLoc>invoice.xml</ofd:FileLoc></ofd:Attachment>"
        "<ofd:Attachment ID=\"3\" Name=\"缺失\" Format=\"pdf\" Size=\"2.5\"><ofd:FileLoc>gone.pdf</ofd:FileLoc></ofd:Attachment>"
        "</ofd:Attachments>";
    ofdTest::PackageBuilder package;
    package.AddStandardDocument({""})
        .Remove("Doc_0/Document.xml")
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1, "", "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
        .Add("Doc_0/Attachs/Attachments.xml", list)
        .Add("Doc_0/Attachs/notes.txt", "附件内容\n")
        .Add("Doc_0/Attachs/invoice.xml", kInvoice);
    const QString path = m_folder.filePath("attached.ofd");
    QVERIFY(package.WriteZip(path.toStdString()));

    ofd_filedisplaywindow window(path);
    QVERIFY(ShowAndWait(window));
    Press(window.leftToolBar()->attachButton());
    Ofd_AttachmentPanel* panel = window.leftToolBar()->attachmentPanel();
    QVERIFY(panel);
    QCOMPARE(panel->Message(), QString());
    QAbstractItemModel* model = panel->treeView()->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QString("../说明.txt"));
    QCOMPARE(model->index(0, 1).data().toString(), QString("txt"));
    // The real file is 4 CJK characters of 3 UTF-8 bytes each plus a newline, 13 bytes, so the
    // listed size of 1 is not used.
    QCOMPARE(model->index(0, 2).data().toString(), QString("13 B"));
    // A creation time without a zone is a local time, shown with the zone like every time.
    QVERIFY(model->index(0, 3).data().toString().startsWith("2021-03-15 08:30:00 (UTC"));
    // The third attachment's file is absent, so the listed 2.5 is shown, taken as kilobytes.
    QCOMPARE(model->index(2, 2).data().toString(), QString("2.5 KB"));  // a missing file: the listed size

    // Opening hands a read-only copy in the document's private folder to the desktop.
    UrlCatcher catcher;
    // File URLs go to the catcher's open slot until unset, so no real application is launched.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QSignalSpy opened(panel, &Ofd_AttachmentPanel::attachmentOpened);
    QTRY_VERIFY(panel->treeView()->isVisible());
    const QPoint first = panel->treeView()->visualRect(model->index(0, 0)).center();
    QTest::mouseClick(panel->treeView()->viewport(), Qt::LeftButton, {}, first);
    // The single click selects the row and the double click opens it, once.
    QTest::mouseDClick(panel->treeView()->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(opened.size(), 1);
    const QString copy = opened[0][0].toString();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(copy)});
    // The copy lives under the session's private folder in a subfolder named after the
    // attachment's ID, here 1.
    QVERIFY(copy.startsWith(QString::fromStdString(window.document()->session()->PrivateFolder()) + "/attachments/1/"));
    // The "../" prefix of the listed name is dropped from the copy's file name.
    QCOMPARE(QFileInfo(copy).fileName(), QString("说明.txt"));
    // The copy carries no write bit for owner, group or others.
    QVERIFY(!(QFileInfo(copy).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(copied.readAll()), QString("附件内容\n"));
    panel->openAttachment(0);
    // Opening again reports once more from the same copy.
    QCOMPARE(opened.size(), 2);  // opened again from the same copy
    QDesktopServices::unsetUrlHandler("file");

    // Saving replaces the target whole; a folder is refused and stays as it was.
    const QString target = m_folder.filePath("saved.txt");
    // The target starts with other content, so the comparison shows it was replaced.
    QVERIFY(ofdTest::WriteText(target.toStdString(), "old"));
    QString error;
    QVERIFY(AttachmentFiles::SaveCopy(panel->Entries()[0], target, error));
    QCOMPARE(QString::fromStdString(ofdTest::ReadText(target.toStdString())), QString("附件内容\n"));
    // Saving onto a folder fails.
    QVERIFY(!AttachmentFiles::SaveCopy(panel->Entries()[0], m_folder.path(), error));
    // Saving an attachment whose file is missing fails with the message checked next.
    QVERIFY(!AttachmentFiles::SaveCopy(panel->Entries()[2], target, error));
    QCOMPARE(error, QString("附件文件缺失或无法读取"));
    // Only saved.txt itself, hidden files included, remains in the folder: no temporary file is
    // left beside the target.
    QCOMPARE(QDir(m_folder.path()).entryList({"saved.txt*"}, QDir::Files | QDir::Hidden).size(), 1);

    // The invoice attachment shows its data.
    QVERIFY(!panel->Entries()[0].invoice);
    QVERIFY(panel->Entries()[1].invoice);
    panel->showInvoice(1);
    auto* invoice = panel->findChild<Ofd_InvoiceInfo*>();
    QVERIFY(invoice);
    QTableWidget* fields = invoice->fieldTable();
    // Row 0 holds the invoice code and row 5 the buyer's tax ID; row 10 holds the total including
    // tax.
    QCOMPARE(fields->item(0, 1)->text(), QString("044031900111"));
    QCOMPARE(fields->item(5, 0)->text(), QString("购买方纳税人识别号"));
    QCOMPARE(fields->item(5, 1)->text(), QString("91110000A"));
    QCOMPARE(fields->item(10, 1)->text(), QString("113.00"));
    QCOMPARE(invoice->goodsTable()->rowCount(), 2);
    // Column 5 of the goods table is the amount; the second line has only that value.
    QCOMPARE(invoice->goodsTable()->item(1, 5)->text(), QString("40.00"));
    const QString text = Ofd_InvoiceInfo::InvoiceText(*panel->Entries()[1].invoice);
    QVERIFY(text.startsWith("发票代码\t044031900111\n发票号码\t12345678\n"));
    // Lines are tab-separated, one field per column; a field missing from the XML leaves its
    // column empty, as on the second goods line.
    QVERIFY(text.endsWith("*办公用品*纸\t\t\t2\t30\t60.00\t13%\t7.80\n*办公用品*笔\t\t\t\t\t40.00\t\t\n"));
    invoice->close();

    // Only the last path component is kept, so "a/../../b.txt" gives "b.txt".
    QCOMPARE(AttachmentFiles::SafeFileName("a/../../b.txt", "x"), QString("b.txt"));
    // A name that reduces to ".." is replaced by the fallback "x".
    QCOMPARE(AttachmentFiles::SafeFileName("..", "x"), QString("x"));
    // Backslashes count as separators and the control character is removed, leaving the file name
    // and its extension.
    QCOMPARE(AttachmentFiles::SafeFileName("c:\\dir\\名\x01.pdf", "x"), QString("名.pdf"));

    // Copies keep the stored file's extension, else the format's, so that the desktop opens them.
    const struct {
        const char* name;
        const char* format;
        const char* file;
        const char* copy;
    } names[] = {
        {"original_invoice", "xml", "/w/Attachs/original_invoice.xml", "original_invoice.xml"},
        {"合同", "", "/w/Attachs/a1.PDF", "合同.PDF"},
        {"合同.pdf", "pdf", "/w/Attachs/a1.pdf", "合同.pdf"},
        {"说明", "txt", "/w/Attachs/a1", "说明.txt"},
        {"说明", "a/b", "/w/Attachs/a1", "说明"},
    };
    // Per the table: an extension on the stored file is kept as written, even in upper case; with
    // none, a format usable as an extension is appended; a format containing a slash adds nothing,
    // and a name already ending in the extension gets it only once.
    for (const auto& n : names) {
        AttachmentFiles::Entry entry;
        entry.name = QString::fromUtf8(n.name);
        entry.format = n.format;
        entry.file = n.file;
        QCOMPARE(AttachmentFiles::CopyName(entry, "x"), QString::fromUtf8(n.copy));
    }
}

void SidePanelTest::unreadableAttachmentListIsTold()
{
    ofdTest::PackageBuilder package;
    package.AddStandardDocument({""})
        .Remove("Doc_0/Document.xml")
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1, "", "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
        .Add("Doc_0/Attachs/Attachments.xml", "<ofd:Attachments");
    const QString path = m_folder.filePath("broken-list.ofd");
    QVERIFY(package.WriteZip(path.toStdString()));
    ofd_filedisplaywindow window(path);
    QVERIFY(ShowAndWait(window));
    Press(window.leftToolBar()->attachButton());
    QCOMPARE(window.leftToolBar()->attachmentPanel()->Message(), QString("附件列表无法读取，文档中的附件无法显示。"));
    // The message is shown on the panel, not only set.
    QVERIFY(!window.leftToolBar()->attachmentPanel()->findChild<QLabel*>("labMessage")->isHidden());
}

void SidePanelTest::corpusAttachments()
{
    const QString path = QString(SOLVANE_CORPUS_DIR) + "/ofd/AddAttachment.ofd";
    // The corpus is optional; without it the test is skipped rather than failed.
    if (!QFile::exists(path))
        QSKIP("corpus absent");
    std::string error;
    const std::shared_ptr<ofdSession::DocumentSession> session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    QVERIFY(session);
    Ofd_AttachmentPanel panel;
    // The panel reads the attachment list from a session opened directly, with no viewer window.
    panel.SetDocument(session);
    QCOMPARE(panel.Entries().size(), 1);
    QCOMPARE(panel.Entries()[0].name, QString("Gao"));
    // The entry points at an extracted file that exists on disk.
    QVERIFY(QFileInfo(panel.Entries()[0].file).isFile());
    QCOMPARE(panel.Message(), QString());
}

// The signature panel, the overlays and the details dialogs say of every signed corpus file
// what `solvane-ofd verify --json` says.
void SidePanelTest::corpusVerdictsAreThoseOfTheTool()
{
    const QString corpus = QString(SOLVANE_CORPUS_DIR) + "/ofd/";
    if (!QFile::exists(corpus + "keyword2.ofd"))
        QSKIP("corpus absent");
    // Runs the tool with the test folder as its working folder, its error output going to a file
    // there.
    const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, m_folder.path().toStdString(),
                                   m_folder.filePath("stderr").toStdString());
    for (const char* name : {"SESV4SignDoc.ofd", "keyword2.ofd", "n.ofd", "DigitalSign.ofd"}) {
        const QString path = corpus + name;
        // The path is put in single quotes for the shell.
        const ofdTest::ToolRun run = tool.Run("verify '" + path.toStdString() + "' --json");
        const QJsonArray signatures =
            QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object().value("signatures").toArray();
        // Each listed corpus file must have at least one signature in the tool's report, or the
        // comparisons below prove nothing.
        QVERIFY2(!signatures.isEmpty(), name);

        ofd_filedisplaywindow window(path);
        QVERIFY(ShowAndWait(window));
        Press(window.leftToolBar()->signButton());
        QAbstractItemModel* model = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((model = window.leftToolBar()->signaturePanel()->treeView()->model()), 60000);
        // The panel lists as many signatures as the tool, in the same order, and each row's icon
        // must match the tool's status.
        QCOMPARE(model->rowCount(), signatures.size());
        for (int i = 0; i < signatures.size(); ++i) {
            const QJsonObject said = signatures[i].toObject();
            const SignatureVerdict::Status status = StatusNamed(said.value("status").toString());
            QVERIFY2(IconOf(model->index(i, 0)) == QIcon(SignatureVerdict::IconOf(status)).pixmap(16, 16).toImage(), name);

            const int page = said.value("page").toInt();
            // A page below 1 means the signature has no seal on a page, so there is no overlay to
            // click.
            if (page < 1)
                continue;
            window.gotoPageByIndex(page);
            QTRY_VERIFY_WITH_TIMEOUT(!ShownPage(&window, page).seals().isEmpty(), 60000);
            // The tool's index picks the seal overlay on that page; a negative x means it was not
            // found.
            const QPoint overlay = SealInView(&window, page, said.value("index").toInt());
            QVERIFY2(overlay.x() >= 0, name);
            QTest::mouseClick(window.scrollArea()->viewport(), Qt::LeftButton, Qt::NoModifier, overlay);
            QCOMPARE(DetailsDialogs().size(), 1);
            Ofd_SignatureVerificationinfo* dialog = DetailsDialogs()[0];
            // The integrity label appears only when the background verification has filled the
            // dialog.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChild<QLabel*>("lab_documentchanged")->isHidden(), 60000);
            QCOMPARE(dialog->findChild<QLabel*>("lab_tippic")->pixmap(Qt::ReturnByValue).toImage(),
                     QPixmap(SignatureVerdict::LargeIconOf(status)).toImage());
            // Each check as the tool gives it: true, false, or null for one not made or not
            // concerning this signature.
            const QJsonObject checks = said.value("checks").toObject();
            const auto report = window.document()->session()->Verify(said.value("index").toInt(), DefaultOptions());
            for (const SignatureVerdict::CheckLine& check : SignatureVerdict::CheckLines(report)) {
                // A check reported as null must be neither Passed nor Failed in the viewer;
                // otherwise true must mean Passed.
                const QJsonValue outcome = checks.value(check.name);
                QCOMPARE(outcome.isNull(), check.outcome != SignatureVerdict::Outcome::Passed
                                               && check.outcome != SignatureVerdict::Outcome::Failed);
                if (!outcome.isNull())
                    QCOMPARE(outcome.toBool(), check.outcome == SignatureVerdict::Outcome::Passed);
                QCOMPARE(LabelText(dialog, CheckLabel(check.name)), check.text);
            }
            // The reason label is hidden only for a valid signature.
            QCOMPARE(dialog->findChild<QLabel*>("lab_reason")->isHidden(), status == SignatureVerdict::Status::Valid);
            dialog->close();
        }
        // Verifications started for this file's dialogs are joined before its window is destroyed.
        Ofd_SignThread::WaitForAll();
    }
}

// A stamp shows the busy indicator while the key signs; pages drawn meanwhile (a scroll, a
// zoom) do not hide it, only opening the document does.
void SidePanelTest::pageRequestsLeaveABusyIndicatorOfOthersShown()
{
    ofd_filedisplaywindow window(stamped());
    QVERIFY(ShowAndWait(window));
    QVERIFY(!m_progress->isVisible());
    // Stands for a stamp's busy indicator, raised outside any page request.
    Ofd_Global::showProgressDlg();
    const int width = PageSize(&window, 1).width();
    window.zoomIn();
    // The page grows wider after the zoom and must then be fully drawn again.
    const auto zoomed = [&] { return PageSize(&window, 1).width() > width && PageDrawn(&window, 1); };
    QTRY_VERIFY_WITH_TIMEOUT(zoomed(), 60000);
    QVERIFY(WaitUntilIdle(&window));
    // Redrawing pages for the zoom must leave an indicator raised by something else showing.
    QVERIFY(m_progress->isVisible());
    Ofd_Global::hideProgressDlg();
}

// Verified in the background after opening: the bar counts the verdicts, every seal wears
// its signature's badge, and a click on the bar opens the list.
void SidePanelTest::theVerdictShowsOnTheBarAndTheSeals()
{
    ofd_filedisplaywindow window(stamped());
    QSignalSpy verified(&window, &ofd_filedisplaywindow::signaturesVerified);
    QVERIFY(ShowAndWait(window));
    QTRY_VERIFY_WITH_TIMEOUT(!verified.isEmpty(), 60000);
    // Verified again with the default trust folder, which is what the bar's summary is built from.
    const auto reports = window.document()->session()->VerifyAll(DefaultOptions());
    QVERIFY(window.verdictBar()->isVisible());
    QCOMPARE(window.verdictBar()->text(), Ofd_VerdictBar::SummaryText(reports));
    // The summary begins by counting the document's two signatures.
    QVERIFY(window.verdictBar()->text().startsWith("本文档有 2 个签章："));
    for (int page : {2, 3}) {
        window.gotoPageByIndex(page);
        QTRY_VERIFY_WITH_TIMEOUT(ShownPage(&window, page).seals().size() == 1 && PageDrawn(&window, page), 60000);
        const Seal_Info seal = ShownPage(&window, page).seals()[0];
        const QPoint middle = SealInView(&window, page, seal.index);
        QVERIFY(WaitUntilIdle(&window));
        // The badge is on the seal as the view paints it.
        const QImage drawn = window.scrollArea()->viewport()->grab().toImage();
        // The overlay centre and the seal's size give its rectangle in viewport coordinates, from
        // which the badge's place is computed.
        const QRectF sealOnView(QPointF(middle) - QPointF(seal.width, seal.height) / 2.0, QSizeF(seal.width, seal.height));
        const QRect badge = VerdictBadgeRect(sealOnView).toRect();
        // Seal indexes are one-based, so the seal's report is at index minus one.
        const auto verdict = SignatureVerdict::StatusOf(reports[static_cast<size_t>(seal.index) - 1]);
        // Samples one pixel a quarter of the way down the badge, on its centre column, and
        // compares it with the verdict's colour.
        QVERIFY(SameColour(drawn.pixel(badge.center().x(), badge.top() + badge.height() / 4 + 1), VerdictBadgeColour(verdict)));
    }
    QVERIFY(WaitUntilIdle(&window));

    // Clicking the bar opens the signature panel and checks its strip button.
    QTest::mouseClick(window.verdictBar(), Qt::LeftButton);
    QVERIFY(window.leftToolBar()->signaturePanel());
    QVERIFY(window.leftToolBar()->signButton()->isChecked());
    QCOMPARE(window.leftToolBar()->signaturePanel()->treeView()->model()->rowCount(), 2);

    // A document without signatures has no bar.
    ofd_filedisplaywindow plain(m_folder.filePath("outlined.ofd"));
    QSignalSpy plainVerified(&plain, &ofd_filedisplaywindow::signaturesVerified);
    QVERIFY(ShowAndWait(plain));
    QTRY_VERIFY_WITH_TIMEOUT(!plainVerified.isEmpty(), 60000);
    // Verification finished with no signatures, and the bar stays hidden.
    QVERIFY(!plain.verdictBar()->isVisible());
    Ofd_SignThread::WaitForAll();
}

// A signature without a seal has no overlay: its row in the list opens its details, by a
// double click or by "验章" in the row's menu.
void SidePanelTest::aDigitalSignatureOpensFromTheList()
{
    const QString path = m_folder.filePath("digital.ofd");
    // Writes a one-page document with a single signature that has no seal picture.
    QVERIFY(WriteUnsignedSignatures(path, 1, {UnsignedSignatureXml({})}));
    ofd_filedisplaywindow window(path);
    QSignalSpy verified(&window, &ofd_filedisplaywindow::signaturesVerified);
    QVERIFY(ShowAndWait(window));
    QTRY_VERIFY_WITH_TIMEOUT(!verified.isEmpty(), 60000);
    // The signature is counted as invalid.
    QCOMPARE(window.verdictBar()->text(), QString("本文档有 1 个签章：1 个无效"));
    Press(window.leftToolBar()->signButton());
    QTreeView* view = window.leftToolBar()->signaturePanel()->treeView();
    QCOMPARE(view->model()->rowCount(), 1);
    const QModelIndex row = view->model()->index(0, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    // A select click, then a double click on the row opens the details dialog.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QCOMPARE(DetailsDialogs().size(), 1);
    Ofd_SignatureVerificationinfo* dialog = DetailsDialogs()[0];
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChild<QLabel*>("lab_documentchanged")->isHidden(), 60000);
    QCOMPARE(dialog->findChild<QLabel*>("lab_tippic")->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap(SignatureVerdict::LargeIconOf(SignatureVerdict::Status::Invalid)).toImage());
    dialog->close();

    // Child row 3 of the signature row, whose context menu is requested below.
    const QModelIndex child = view->model()->index(3, 0, row);
    // The timer is armed before the menu is requested so it can act on the popup once shown; if no
    // popup is active when it fires it does nothing.
    QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QCOMPARE(menu->actions().size(), 1);
            menu->actions()[0]->trigger();
            menu->close();
        }
    });
    // Emitted directly, as a right click on the row would do, at the child's centre.
    emit view->customContextMenuRequested(view->visualRect(child).center());
    QTRY_COMPARE(DetailsDialogs().size(), 1);
    DetailsDialogs()[0]->close();
    Ofd_SignThread::WaitForAll();
}

// "信任此证书…" names the certificate by subject and fingerprint, and once the user agrees
// puts it into the user's trust store and has the signatures verified again.
void SidePanelTest::trustingACertificateVerifiesAgain()
{
    QTemporaryDir trust;
    const QString folder = trust.filePath("trust");
    // Points the user's trust store at a temporary folder that does not exist yet, so its creation
    // can be observed.
    qputenv("SOLVANE_TRUST", folder.toLocal8Bit());
    ofd_filedisplaywindow window(stamped());
    QSignalSpy verified(&window, &ofd_filedisplaywindow::signaturesVerified);
    QVERIFY(ShowAndWait(window));
    QTRY_VERIFY_WITH_TIMEOUT(!verified.isEmpty(), 60000);
    window.gotoPageByIndex(3);
    QTRY_VERIFY_WITH_TIMEOUT(ShownPage(&window, 3).seals().size() == 1, 60000);
    const QPoint seal = SealInView(&window, 3, ShownPage(&window, 3).seals()[0].index);
    QTest::mouseClick(window.scrollArea()->viewport(), Qt::LeftButton, {}, seal);
    Ofd_SignatureVerificationinfo* dialog = DetailsDialogs()[0];
    QPushButton* show = dialog->findChild<QPushButton*>("btn_showcertificate");
    // The certificate button is enabled only once verification has filled the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(show->isEnabled(), 60000);
    Ofd_CertificationInfo* certificate = dialog->certificateDialog();
    QPushButton* button = certificate->findChild<QPushButton*>("btn_trust");
    QCOMPARE(button->text(), QString("信任此证书…"));
    const QString fingerprint = certificate->Fingerprint();
    // 95 characters fits 32 byte pairs in hex joined by colons, which the file name below strips.
    QCOMPARE(fingerprint.size(), 95);

    {  // Declined: nothing changes.
        // The answerer replies to the next message box with the button text given and records the
        // box's text.
        BoxAnswerer answerer({"否"});
        button->click();
        QCOMPARE(answerer.remaining(), 0);
        QVERIFY(answerer.texts()[0].contains(fingerprint));
        QVERIFY(answerer.texts()[0].contains(certificate->Items().value("主题").trimmed()));
        // Declining leaves the trust folder uncreated.
        QVERIFY(!QFile::exists(folder));
    }
    const int before = verified.size();
    BoxAnswerer answerer({"是"});
    button->click();
    QCOMPARE(answerer.remaining(), 0);
    // The certificate is stored as DER under its fingerprint, colons removed and lowercased.
    const QString file = folder + "/" + QString(fingerprint).remove(':').toLower() + ".der";
    QVERIFY(QFile::exists(file));
    // 0x7777 keeps all four permission groups; only owner and user bits may be set, so group and
    // others have no access.
    QCOMPARE(QFile::permissions(folder) & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Trusting starts a new verification, seen as one more signaturesVerified emission.
    QTRY_VERIFY_WITH_TIMEOUT(verified.size() > before, 60000);
    // What shows is what verification with the new store says.
    const auto reports = window.document()->session()->VerifyAll(DefaultOptions());
    QCOMPARE(window.verdictBar()->text(), Ofd_VerdictBar::SummaryText(reports));
    dialog->close();
    Ofd_SignThread::WaitForAll();
    // Cleared so later tests use the default trust folder again.
    qunsetenv("SOLVANE_TRUST");
}

// Creates the QApplication the widgets need and runs the test functions in order.
QTEST_MAIN(SidePanelTest)
#include "SidePanel_test.moc"
