#include "PackageOpener.h"

#include "zlibHelper.h"

#include <sys/stat.h>

#include <fstream>

namespace ofdSession {

namespace {

std::string Extract(const std::string& file, const std::string& folder)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return "文件不存在";
    if (!S_ISREG(st.st_mode) || !std::ifstream(file, std::ios::binary))
        return "不是可读的文件";
    switch (ofdZlib::zlibHelper::ZipExtract(file.c_str(), folder.c_str())) {
    case 0:
        break;
    case -6:
        return "压缩包中含有指向包外的路径，已拒绝";
    case -7:
        return "压缩包过大或压缩比异常，已拒绝";
    case -1:
    case -2:
        return "不是OFD文件（无法识别的压缩包）";
    default:
        return "压缩包已损坏";
    }
    struct stat entry;
    if (::stat((folder + "/OFD.xml").c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return "不是OFD文件（缺少OFD.xml）";
    return {};
}

}  // namespace

std::shared_ptr<ofdBase::OFDReader> OpenPackage(const std::string& file, const std::string& folder,
                                                std::string& reason)
{
    reason = Extract(file, folder);
    if (!reason.empty())
        return nullptr;
    auto reader = std::make_shared<ofdBase::OFDReader>(folder);
    if (reader->PraseOFD())
        return reader;
    if (reader->GetLoadError() == ofdBase::OFDReader::LoadError::TooManyPages)
        reason = "解析失败，页数过多（超过 " + std::to_string(ofdBase::OFDReader::kMaxPages) + " 页）";
    else
        reason = "解析失败，缺少可读的文档（Document.xml）";
    return nullptr;
}

}  // namespace ofdSession
