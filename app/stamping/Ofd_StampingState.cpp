#include "Ofd_StampingState.h"

#include "StampWorkflow.h"

#include <QThread>

std::shared_ptr<ofdSession::StampWorkflow> Ofd_StampingState::m_Ukey;
std::shared_ptr<const ofdSession::KeySeal> Ofd_StampingState::m_SelectedSeal;
int Ofd_StampingState::m_SelectedSealIndex = 0;
float Ofd_StampingState::m_SealWidth = 0;
Ofd_StampPlan Ofd_StampingState::m_StampPlan;

void Ofd_StampingState::quitStamping()
{
    m_SelectedSeal.reset();
    m_StampPlan = Ofd_StampPlan();
    if (!m_Ukey)
        return;
    // The workflow logs out when it goes; the key is not waited for here.
    QThread* logout = QThread::create([workflow = std::move(m_Ukey)]() mutable { workflow.reset(); });
    QObject::connect(logout, &QThread::finished, logout, &QObject::deleteLater);
    logout->start();
}
