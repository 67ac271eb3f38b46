#pragma once

#include <string>
#include <vector>

namespace ofdPkg {

// One folder of an extracted package: its full path and a snapshot of the files and
// subfolders directly in it, taken once. Answers are full paths.
class VirtualContainer {
public:
    VirtualContainer() = default;
    explicit VirtualContainer(const std::string& path);
    virtual ~VirtualContainer() = default;

    void SetFullPath(const std::string& path) { m_fullPath = path; }
    std::string GetFullPath() const { return m_fullPath; }
    std::string GetContainerName() const { return m_containerName; }
    std::vector<std::string> GetXmlList() const { return m_fileList; }
    std::vector<std::string> GetDirList() const { return m_dirList; }
    void AddXmlFile(const std::string& path);
    void AddDir(const std::string& path);

    // Subfolders first, then files, each group in ordinal name order; hidden names left out.
    void ListDirsAndFiles(const std::string& path);

protected:
    std::string Join(const char* name) const;

    std::string m_fullPath;
    std::string m_containerName;
    std::vector<std::string> m_fileList;
    std::vector<std::string> m_dirList;
};

}  // namespace ofdPkg
