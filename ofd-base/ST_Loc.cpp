/*
 * Splits and joins package path text on '/' without touching any file system.
 */
#include "ST_Loc.h"

namespace ofdBase {

std::string ST_Loc::GetFileName() const
{
    const size_t slash = m_loc.rfind('/');
    // A trailing slash gives an empty name, so "Doc_0/" gives "".
    return slash == std::string::npos ? m_loc : m_loc.substr(slash + 1);
}

std::string ST_Loc::Parent() const
{
    const size_t slash = m_loc.rfind('/');
    // A root slash is dropped as well: "/a.xml" gives "", the same as a text with no slash.
    return slash == std::string::npos ? std::string() : m_loc.substr(0, slash);
}

bool ST_Loc::EndWith(const std::string& suffix) const
{
    return m_loc.size() >= suffix.size()
        && m_loc.compare(m_loc.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ST_Loc::Cat(const std::string& part)
{
    if (m_loc.empty())
        return;
    // Dropping a leading '/' from part avoids a doubled slash: "/Doc_0" joined with "/a.xml" gives
    // "/Doc_0/a.xml".
    const std::string tail = !part.empty() && part[0] == '/' ? part.substr(1) : part;
    if (m_loc.back() != '/')
        m_loc += '/';
    m_loc += tail;
}

}  // namespace ofdBase
