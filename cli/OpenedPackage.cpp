/*
 * Checks that the path is a readable regular file, unzips it into the object's temporary folder
 * and requires an OFD.xml file at its root; the first failing check gives the stored message.
 */
#include "OpenedPackage.h"

#include "zlibHelper.h"

#include <sys/stat.h>

#include <fstream>

// m_error is initialised from Open, which uses m_temp, so m_temp must stay declared before
// m_error.
OpenedPackage::OpenedPackage(const std::string& file) : m_error(Open(file)) {}

std::string OpenedPackage::Open(const std::string& file)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return "无法打开文件 " + file + "：文件不存在";
    if (!S_ISREG(st.st_mode) || !std::ifstream(file, std::ios::binary))
        return "无法打开文件 " + file + "：不是可读的文件";
    if (!m_temp.IsValid())
        return "无法打开文件 " + file + "：无法创建临时目录";
    switch (ofdZlib::zlibHelper::ZipExtract(file.c_str(), m_temp.Path().c_str())) {
    case 0:
        break;
    case -6:
        return "无法打开文件 " + file + "：压缩包中含有指向包外的路径，已拒绝";
    case -1:
    case -2:
        return "无法打开文件 " + file + "：不是OFD文件（无法识别的压缩包）";
    default:
        return "无法打开文件 " + file + "：压缩包已损坏";
    }
    struct stat entry;
    if (::stat((m_temp.Path() + "/OFD.xml").c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return "无法打开文件 " + file + "：不是OFD文件（缺少OFD.xml）";
    return {};
}
