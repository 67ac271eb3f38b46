/*
 * Runs signing and verification work on a worker thread and reports the results through signals. A
 * job is built with either a stamp workflow (login, key state, stamping) or a document session
 * (verifying all signatures or one). It gets its inputs through setters and is then started, and
 * run() picks the method from the job type. Launch() detaches the job from any parent and records
 * it in a shared set so that it deletes itself when finished. WaitForAll() takes every job still
 * running out of that set, waits for it and deletes it.
 */
#include "Ofd_SignThread.h"

#include "DocumentSession.h"
#include "Logger.h"
#include "StampWorkflow.h"

#include <QSet>
#include <QStringList>

namespace {

using ofdPublic::Logger;

// Pages (from 0) a plan names on a document of `pageCount` pages; empty for a bad list.
std::vector<int> PlannedPages(const Ofd_StampPlan& plan, int pageCount)
{
    // An empty or blank page list means every page, so 3 pages give indexes 0, 1 and 2.
    std::vector<int> indexes;
    if (plan.pages.trimmed().isEmpty()) {
        for (int page = 0; page < pageCount; ++page)
            indexes.push_back(page);
        return indexes;
    }
    // ParsePageList yields page numbers from 1, or nothing for a list it rejects; a rejected list
    // becomes an empty vector, so no page is planned. Parsed pages 2 and 4 become indexes 1 and 3.
    const auto pages = ofdSession::ParsePageList(plan.pages.toStdString(), pageCount);
    for (int page : pages.value_or(std::vector<int>()))
        indexes.push_back(page - 1);
    return indexes;
}

// Joins the numbers of the signatures that would become invalid with "、", so {1, 3} reads 第 1、3 个
// in the message.
QString BrokenText(const std::vector<int>& broken)
{
    QStringList numbers;
    for (int number : broken)
        numbers.append(QString::number(number));
    return QString("签章后，文档中已有的有效签章（第 %1 个）将会失效。").arg(numbers.join("、"));
}

// Launched jobs not yet ended (interface thread only).
QSet<Ofd_SignThread*>& Running()
{
    static QSet<Ofd_SignThread*> running;
    return running;
}

}  // namespace

Ofd_SignThread::Ofd_SignThread(type jobType, std::shared_ptr<ofdSession::StampWorkflow> workflow, QObject* parent)
    : QThread(parent), m_type(jobType), m_workflow(std::move(workflow))
{
}

Ofd_SignThread::Ofd_SignThread(type jobType, std::shared_ptr<const ofdSession::DocumentSession> document,
                               QObject* parent)
    : QThread(parent), m_type(jobType), m_document(std::move(document))
{
    // Registered so that reports can travel by value through queued signals to the interface
    // thread.
    qRegisterMetaType<ofdSession::SignatureReport>("ofdSession::SignatureReport");
    qRegisterMetaType<Ofd_Verification>("Ofd_Verification");
}

void Ofd_SignThread::Launch()
{
    // With no parent, nothing else deletes the thread while it runs; the set and the finished
    // handler below own it instead.
    setParent(nullptr);
    Running().insert(this);
    // The handler has this job as its context, so it runs on the interface thread, where the set
    // is used. remove() fails when WaitForAll has already taken the job and deletes it itself, so
    // the job is never deleted twice.
    connect(this, &QThread::finished, this, [this] {
        if (Running().remove(this))
            deleteLater();
    });
    start(QThread::InheritPriority);
}

void Ofd_SignThread::WaitForAll()
{
    // The set is copied and cleared first, so the finished handlers find nothing to remove and
    // leave deletion to this loop.
    const QSet<Ofd_SignThread*> running = Running();
    Running().clear();
    for (Ofd_SignThread* job : running) {
        job->wait();
        delete job;
    }
}

void Ofd_SignThread::run()
{
    // The type must match the constructor used: key jobs read m_workflow and verification jobs
    // read m_document, and the other pointer stays empty.
    switch (m_type) {
    case Login:
        login();
        break;
    case KeyState:
        readKeyState();
        break;
    case AddStamp:
        addStamp();
        break;
    case SealList:
        // Sends the document snapshot the reports were made on, together with every report.
        emit signaturesVerified(Ofd_Verification{m_document->Document(), m_document->VerifyAll()});
        break;
    case VerifyOne:
        emit signatureVerified(m_document->Verify(m_signatureNumber));
        break;
    }
}

void Ofd_SignThread::login()
{
    const ofdSession::LoginResult result = m_workflow->Login(m_pin.toStdString());
    // The PIN is dropped as soon as the workflow has it, whatever the result.
    m_pin.clear();
    if (!result.ok) {
        Logger::GetObj()->Info(QString("UKey登录失败：%1").arg(QString::fromStdString(result.message)));
        emit loginFailed(static_cast<int>(result.code), QString::fromStdString(result.message), result.locked);
        return;
    }
    Logger::GetObj()->Info(QString("UKey登录成功，印章%1个").arg(m_workflow->Seals().size()));
    emit loginSucceed();
}

void Ofd_SignThread::readKeyState()
{
    const ofdSign::KeyDescription key = m_workflow->Describe();
    QString problem;
    // A key library that failed to load takes precedence over a missing key. Any other failure
    // leaves problem empty, so the key counts as usable.
    if (!m_workflow->KeyLibraryLoaded())
        problem = QString::fromStdString(m_workflow->LibraryError());
    else if (key.failure == ofdSign::KeyFailure::KeyMissing)
        problem = "未找到UKey，请检查UKey是否插好";
    emit keyStateRead(key.triesLeft, key.failure == ofdSign::KeyFailure::Locked, problem);
}

void Ofd_SignThread::addStamp()
{
    ofdSession::DocumentSession& document = *m_job.document;
    // Unless the user has already agreed, a stamp that would invalidate existing signatures stops
    // here with WouldBreakSignatures, so the caller can ask and run the job again with force set.
    if (!m_job.force) {
        const std::vector<int> broken = ofdSession::StampWorkflow::SignaturesBrokenByStamp(document);
        if (!broken.empty()) {
            emit addStampFinished(WouldBreakSignatures, BrokenText(broken));
            return;
        }
    }
    // The seal index is checked against the seals the workflow holds now.
    if (m_job.sealIndex < 0 || static_cast<size_t>(m_job.sealIndex) >= m_workflow->Seals().size()) {
        emit addStampFinished(Failed, "没有可用的印章，请重新登录UKey");
        return;
    }
    const ofdSession::KeySeal& seal = m_workflow->Seals()[static_cast<size_t>(m_job.sealIndex)];
    const double width = m_job.widthMm;
    // Keeps the seal's aspect ratio: a 60 × 30 mm seal drawn 40 mm wide gets a height of 20 mm.
    const double height = width * seal.heightMm / seal.widthMm;
    const ofdBase::ST_Box box = ofdSession::SealBoxAt(document.PageBox(m_job.pageIndex), m_job.centreMm.x(),
                                                      m_job.centreMm.y(), width, height);
    const size_t sealIndex = static_cast<size_t>(m_job.sealIndex);
    ofdSession::StampResult result;
    switch (m_job.plan.kind) {
    case Ofd_StampPlan::OnePage:
        result = m_workflow->Stamp(document, sealIndex, m_job.pageIndex, box);
        break;
    case Ofd_StampPlan::SeveralPages:
        result = m_workflow->StampPages(document, sealIndex, PlannedPages(m_job.plan, document.PageCount()), box);
        break;
    // A riding seal takes one coordinate along the chosen edge: the box's left x for the bottom
    // edge, or its top y for any other edge.
    case Ofd_StampPlan::AcrossPages: {
        const bool bottom = m_job.plan.edge == ofdSession::RidingEdge::Bottom;
        result = m_workflow->StampAcrossPages(document, sealIndex, PlannedPages(m_job.plan, document.PageCount()),
                                              m_job.plan.edge, bottom ? box.GetRawLX() : box.GetRawLY(), width);
        break;
    }
    }
    const QString message = QString::fromStdString(result.message);
    // The success line names the clicked page even when the plan stamped several pages.
    Logger::GetObj()->Info(result.ok ? QString("签章成功：第%1页 %2").arg(m_job.pageIndex + 1).arg(QString::fromStdString(box.ToString()))
                                     : QString("签章失败：%1").arg(message));
    emit addStampFinished(result.ok ? Stamped : Failed, message);
}
