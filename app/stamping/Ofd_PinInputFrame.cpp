#include "Ofd_PinInputFrame.h"

#include "Logger.h"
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

Ofd_PinInputFrame::Ofd_PinInputFrame(QWidget* parent) : Ofd_DialogFrame("UKey安全印章", QSize(500, 360), parent)
{
    setObjectName("Ofd_PinInputFrame");
    auto* tip = new QLabel("请输入PIN码，获取印章", this);
    tip->setObjectName("lab_tip");
    tip->setStyleSheet("font-size: 16px;");
    body()->addWidget(tip);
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
}

Ofd_PinInputFrame::~Ofd_PinInputFrame()
{
    if (m_loginThread)
        m_loginThread->wait();
}

void Ofd_PinInputFrame::on_btn_ok_clicked()
{
    if (m_loginThread)
        return;  // a login is under way
    if (!Ofd_StampingState::m_Ukey)
        Ofd_StampingState::m_Ukey = std::make_shared<ofdSession::StampWorkflow>();
    // A new login reads the seals anew; a seal chosen before is no longer the key's.
    Ofd_StampingState::m_SelectedSeal.reset();
    m_labTipError->clear();
    Ofd_Global::showProgressDlg();
    m_loginThread = new Ofd_SignThread(Ofd_SignThread::Login, Ofd_StampingState::m_Ukey, this);
    connect(m_loginThread, &Ofd_SignThread::loginFailed, this, &Ofd_PinInputFrame::loginFailed);
    connect(m_loginThread, &Ofd_SignThread::loginSucceed, this, &Ofd_PinInputFrame::loginSucceed);
    m_loginThread->setPwd(m_edtPin->text());
    m_loginThread->start(QThread::InheritPriority);
}

void Ofd_PinInputFrame::loginEnded()
{
    m_loginThread->wait();
    delete m_loginThread;
    m_loginThread = nullptr;
    Ofd_Global::hideProgressDlg();
}

void Ofd_PinInputFrame::loginFailed(int, const QString& message, bool locked)
{
    loginEnded();
    m_edtPin->clear();
    m_labTipError->setText(message);
    // A locked key accepts no PIN: there is nothing more to try here.
    m_btnOk->setEnabled(!locked);
    m_edtPin->setEnabled(!locked);
    Ofd_Messages::Warning(this, locked ? message + "\n请联系UKey管理员解锁。" : message);
    if (!locked) {
        activateWindow();
        m_edtPin->setFocus();
    }
}

void Ofd_PinInputFrame::loginSucceed()
{
    loginEnded();
    const std::vector<ofdSession::KeySeal>& seals = Ofd_StampingState::m_Ukey->Seals();
    auto* preview = new Ofd_SealPreviewFrame(parentWidget());
    for (const ofdSession::KeySeal& seal : seals)
        preview->AddSeal(seal);
    preview->setIsChangeCursor(m_changeCursor);
    preview->ShowSealByIndex(0);
    ofdPublic::Logger::GetObj()->Info(QString("OFDSESeal width(mm): %1, height(mm): %2")
                                          .arg(seals.front().widthMm, 0, 'g', 6)
                                          .arg(seals.front().heightMm, 0, 'g', 6));
    preview->show();
    emit previewShown(preview);
    close();
}
