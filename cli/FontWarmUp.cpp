/*
 * The thread reads the configuration, signals m_configRead, then waits for a flag: true builds
 * Qt's font database, false ends the thread.
 */
#include "FontWarmUp.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp()
    : m_thread([this, made = m_applicationMade.get_future()]() mutable {
          FcInit();
          m_configRead.set_value();
          if (made.get())
              QFontDatabase();
      })
{
}

FontWarmUp::~FontWarmUp()
{
    // Without an ApplicationMade call, the thread is told false here, so it finishes and the join
    // returns.
    if (!m_told)
        m_applicationMade.set_value(false);
    m_thread.join();
}

void FontWarmUp::ApplicationMade()
{
    m_configRead.get_future().wait();
    m_told = true;
    m_applicationMade.set_value(true);
}
