#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace ofdSession {
class DocumentSession;
}

// Pages written as pictures, for "导出图片".
namespace PageImages {

constexpr int kDotsPerInch = 150;

// The file page `page` (counted from 1) of `name` is written to in `folder`: "NAME-N.png".
QString FileName(const QString& folder, const QString& name, int page);
// Draws every page at kDotsPerInch and writes it as a PNG file into `folder`, each file
// replaced whole or not at all; `progress` after each page. False, with `error` set, when a
// page cannot be drawn or written, or the run was cancelled.
bool Write(const ofdSession::DocumentSession& session, const QString& folder, const QString& name,
           const std::atomic<bool>* cancel, const std::function<void(int done, int total)>& progress, QString& error);

}  // namespace PageImages
