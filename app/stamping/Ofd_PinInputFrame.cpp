/*
 * Runs the PIN dialog's two background jobs on the shared stamp workflow: reading the key's state
 * when the dialog opens, and logging in on each OK. Each job is an Ofd_SignThread whose signal
 * comes back to a slot that waits for the thread, deletes it and clears its pointer. OK does
 * nothing while either pointer is set, so the key serves one job at a time. A successful login
 * fills a seal preview from the workflow's seals, announces it through previewShown and closes
 * this dialog.
 */
#include "Ofd_PinInputFrame.h"

#include "Logger.h"
#include "KeyLibrarySetting.h"
#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Messages.h"
#include "Ofd_SealPreviewFrame.h"
#include "Ofd_SignThread.h"
#include "StampWorkflow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The key of the library the settings choose, loaded when first needed.
const std::shared_ptr<ofdSession::StampWorkflow>& Workflow()
{
    // The workflow lives in Ofd_StampingState and is created only when it is empty, so later
    // dialogs reuse the same workflow object.
    if (!Ofd_StampingState::m_Ukey)
        Ofd_StampingState::m_Ukey = std::make_shared<ofdSession::StampWorkflow>(KeyLibrarySetting::Request());
    return Ofd_StampingState::m_Ukey;
}

}  // namespace

Ofd_PinInputFrame::Ofd_PinInputFrame(QWidget* parent) : Ofd_DialogFrame("UKey安全印章", QSize(500, 360), parent)
{
    setObjectName("Ofd_PinInputFrame");
    m_labTip = new QLabel("请输入PIN码，获取印章", this);
    m_labTip->setObjectName("lab_tip");
    m_labTip->setStyleSheet("font-size: 16px;");
    body()->addWidget(m_labTip);
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    auto* caption = new QLabel("证书密码：", this);
    caption->setObjectName("label_2");
    row->addWidget(caption);
    m_edtPin = new QLineEdit(this);
    m_edtPin->setObjectName("edt_pininput");
    m_edtPin->setEchoMode(QLineEdit::Password);
    m_edtPin->setMinimumHeight(32);
    m_edtPin->setAccessibleName("PIN码");
    row->addWidget(m_edtPin, 1);
    body()->addLayout(row);

    m_labTipError = addErrorTip();

    m_btnOk = addOkCancel(body());

    connect(m_btnOk, &QPushButton::clicked, this, &Ofd_PinInputFrame::on_btn_ok_clicked);
    m_edtPin->setFocus();

    // The key serves one job at a time: no login before its state is read.
    m_btnOk->setEnabled(false);
    m_stateThread = new Ofd_SignThread(Ofd_SignThread::KeyState, Workflow(), this);
    connect(m_stateThread, &Ofd_SignThread::keyStateRead, this, &Ofd_PinInputFrame::keyStateRead);
    m_stateThread->start();
}

Ofd_PinInputFrame::~Ofd_PinInputFrame()
{
    // Waits for both jobs, so that no thread is still running when the dialog is destroyed.
    for (Ofd_SignThread* thread : {m_loginThread, m_stateThread}) {
        if (thread)
            thread->wait();
    }
}

void Ofd_PinInputFrame::keyStateRead(int triesLeft, bool locked, const QString& problem)
{
    // Waits for the thread to end before deleting it; clearing the pointer lets OK start a login.
    m_stateThread->wait();
    delete m_stateThread;
    m_stateThread = nullptr;
    m_btnOk->setEnabled(true);
    if (locked)
        showLocked("UKey已锁定：PIN码错误次数过多");
    else if (!problem.isEmpty())
        m_labTipError->setText(problem);
    else if (triesLeft >= 0)
        m_labTip->setText(QString("请输入PIN码，获取印章（还可以输错 %1 次）").arg(triesLeft));
}

// A locked key accepts no PIN: there is nothing more to try here.
void Ofd_PinInputFrame::showLocked(const QString& message)
{
    m_labTip->setText("请联系UKey管理员解锁");
    m_labTipError->setText(message);
    m_btnOk->setEnabled(false);
    m_edtPin->setEnabled(false);
}

void Ofd_PinInputFrame::on_btn_ok_clicked()
{
    if (m_loginThread || m_stateThread)
        return;  // the key is busy
    // A new login reads the seals anew; a seal chosen before is no longer the key's.
    Ofd_StampingState::m_SelectedSeal.reset();
    m_labTipError->clear();
    Ofd_Global::showProgressDlg();
    m_loginThread = new Ofd_SignThread(Ofd_SignThread::Login, Workflow(), this);
    connect(m_loginThread, &Ofd_SignThread::loginFailed, this, &Ofd_PinInputFrame::loginFailed);
    connect(m_loginThread, &Ofd_SignThread::loginSucceed, this, &Ofd_PinInputFrame::loginSucceed);
    m_loginThread->setPwd(m_edtPin->text());
    m_loginThread->start(QThread::InheritPriority);
}

void Ofd_PinInputFrame::loginEnded()
{
    // The common end of both login outcomes: it frees the thread and hides the progress dialog
    // that on_btn_ok_clicked opened.
    m_loginThread->wait();
    delete m_loginThread;
    m_loginThread = nullptr;
    Ofd_Global::hideProgressDlg();
}

void Ofd_PinInputFrame::loginFailed(int, const QString& message, bool locked)
{
    loginEnded();
    // The wrong PIN is cleared on every failure, so the next try starts from an empty field.
    m_edtPin->clear();
    if (locked) {
        showLocked(message);
        return;
    }
    m_labTip->setText("请输入PIN码，获取印章");
    m_labTipError->setText(message);
    activateWindow();
    m_edtPin->setFocus();
}

void Ofd_PinInputFrame::loginSucceed()
{
    loginEnded();
    // The seals are read from the same shared workflow the login ran on.
    const std::vector<ofdSession::KeySeal>& seals = Ofd_StampingState::m_Ukey->Seals();
    // The preview is given this dialog's parent rather than this dialog, which closes next.
    auto* preview = new Ofd_SealPreviewFrame(parentWidget());
    for (const ofdSession::KeySeal& seal : seals)
        preview->AddSeal(seal);
    preview->setIsChangeCursor(m_changeCursor);
    // Index 0 shows the first seal and fills in its size fields.
    preview->ShowSealByIndex(0);
    ofdPublic::Logger::GetObj()->Info(QString("OFDSESeal width(mm): %1, height(mm): %2")
                                          .arg(seals.front().widthMm, 0, 'g', 6)
                                          .arg(seals.front().heightMm, 0, 'g', 6));
    preview->show();
    emit previewShown(preview);
    close();
}
