/*
 * Fills a container's lists of full paths from one listing of a folder, skipping empty paths, and
 * joins names onto the container's own path.
 */
#include "VirtualContainer.h"

#include "FolderListing.h"

namespace ofdPkg {

VirtualContainer::VirtualContainer(const std::string& path) : m_fullPath(path) {}

void VirtualContainer::AddXmlFile(const std::string& path)
{
    if (!path.empty())
        m_fileList.push_back(path);
}

void VirtualContainer::AddDir(const std::string& path)
{
    if (!path.empty())
        m_dirList.push_back(path);
}

void VirtualContainer::ListDirsAndFiles(const std::string& path)
{
    ofdZlib::FolderListing listing;
    // A folder that cannot be listed leaves both lists as they were. Entries join the given path,
    // not m_fullPath, and add to anything already listed.
    if (!ofdZlib::ListFolder(path, listing))
        return;
    for (const std::string& dir : listing.dirs)
        AddDir(path + "/" + dir);
    for (const std::string& file : listing.files)
        AddXmlFile(path + "/" + file);
}

std::string VirtualContainer::Join(const char* name) const
{
    return m_fullPath + "/" + name;
}

}  // namespace ofdPkg
