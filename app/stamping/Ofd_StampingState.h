#pragma once

#include "StampLayout.h"

#include <QString>

#include <memory>

namespace ofdSession {
class StampWorkflow;
struct KeySeal;
}  // namespace ofdSession

// What the next click in stamping mode stamps: the page clicked, the same place on several
// pages, or a seal across the edge of several pages.
struct Ofd_StampPlan {
    enum Kind { OnePage, SeveralPages, AcrossPages };
    Kind kind = OnePage;
    QString pages;  // a page list such as "1-3,5"; empty for every page
    ofdSession::RidingEdge edge = ofdSession::RidingEdge::Right;
};

// What stamping works with, shared by the windows on the interface thread: the key, the
// seal chosen and how the next click stamps. A stamp job takes its own copies of these.
class Ofd_StampingState {
public:
    // The USB key with its login and seals; null until a stamp command needs it, dropped by
    // quitting stamping. Used by one sign job at a time while the busy indicator is up.
    static std::shared_ptr<ofdSession::StampWorkflow> m_Ukey;
    // The seal chosen in the preview (its index among the key's seals) and its printed width;
    // null when none is chosen or the last stamp failed.
    static std::shared_ptr<const ofdSession::KeySeal> m_SelectedSeal;
    static int m_SelectedSealIndex;
    static float m_SealWidth;
    static Ofd_StampPlan m_StampPlan;
    // Forgets the chosen seal and logs out of the key (on a thread of its own).
    static void quitStamping();
};
