#pragma once

#include "DocumentSession.h"
#include "PackageBuilder.h"
#include "StampWorkflow.h"
#include "ToolRun.h"

#include <QDir>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

// A software key with the demo seal in `folder`/key (PIN 2468), used by the stamping calls;
// its maker is trusted in `folder`/trust, the trust folder from now on, never the user's.
inline bool MakeSoftKey(const QString& folder)
{
    ::setenv("SOLVANE_TRUST", QDir(folder).filePath("trust").toStdString().c_str(), 1);
    const std::string key = QDir(folder).filePath("key").toStdString();
    const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, folder.toStdString(), QDir(folder).filePath("stderr").toStdString());
    if (tool.Run("softkey demo '" + key + "' --pin 2468").status != 0)
        return false;
    ::setenv("SOLVANE_SOFTKEY", key.c_str(), 1);
    return true;
}

struct StampPlace {
    int page;  // from 0
    ofdBase::ST_Box boxMm;
};

// An A4 document of `pages` pages written to `path` and stamped at every place in turn with
// the software key, then saved: one valid signature per place.
inline bool WriteStampedDocument(const QString& path, int pages, const std::vector<StampPlace>& places)
{
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(static_cast<size_t>(pages), std::string()));
    if (!builder.WriteZip(path.toStdString()))
        return false;
    std::string error;
    auto session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    ofdSession::StampWorkflow workflow;
    if (!session || !workflow.Login("2468").ok)
        return false;
    for (const StampPlace& place : places)
        if (!workflow.Stamp(*session, 0, place.page, place.boxMm).ok)
            return false;
    return session->Save(error);
}

// Signature.xml of a signature whose signed value is missing (so it is not valid), with a
// stamp annotation per page ID and boundary.
inline std::string UnsignedSignatureXml(const std::vector<std::pair<int, std::string>>& stamps)
{
    std::string annots;
    int id = 1;
    for (const auto& [pageId, boundary] : stamps)
        annots += "<ofd:StampAnnot ID=\"" + std::to_string(id++) + "\" PageRef=\"" + std::to_string(pageId)
                + "\" Boundary=\"" + boundary + "\"/>";
    return "<ofd:Signature xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:SignedInfo>"
           "<ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
           "<ofd:SignatureDateTime>20201004072855Z</ofd:SignatureDateTime>"
           "<ofd:References CheckMethod=\"1.2.156.10197.1.401\"><ofd:Reference FileRef=\"/Doc_0/Document.xml\">"
           "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>"
         + annots + "</ofd:SignedInfo><ofd:SignedValue>SignedValue.dat</ofd:SignedValue></ofd:Signature>";
}

// A document of `pages` pages whose signatures are those given, none of them valid.
inline bool WriteUnsignedSignatures(const QString& path, int pages, const std::vector<std::string>& signatures)
{
    std::string list = "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MaxSignId>"
                     + std::to_string(signatures.size()) + "</ofd:MaxSignId>";
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(static_cast<size_t>(pages), std::string()))
        .Remove("OFD.xml")
        .Add("OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "Doc_0/Signs/Signatures.xml"));
    for (size_t i = 0; i < signatures.size(); ++i) {
        const std::string folder = "Sign_" + std::to_string(i);
        list += "<ofd:Signature ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + folder + "/Signature.xml\"/>";
        builder.Add("Doc_0/Signs/" + folder + "/Signature.xml", signatures[i]);
    }
    builder.Add("Doc_0/Signs/Signatures.xml", list + "</ofd:Signatures>");
    return builder.WriteZip(path.toStdString());
}
