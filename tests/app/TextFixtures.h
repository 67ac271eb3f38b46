#pragma once

#include "PackageBuilder.h"

#include <QString>

#include <set>
#include <string>
#include <vector>

// A line of text in an installed sans font, 5 mm high, its baseline `yMm` down the page.
inline std::string TextLine(double xMm, double yMm, const std::string& text)
{
    const std::string x = std::to_string(xMm);
    return R"(<ofd:TextObject ID="9" Boundary=")" + x + " " + std::to_string(yMm - 5) +
           R"( 180 8" Font="3" Size="5"><ofd:TextCode X="0" Y="5">)" + text + "</ofd:TextCode></ofd:TextObject>";
}

// A document whose pages hold `pageObjects`, A4 upright, or A4 on its side for the pages
// (counted from 0) in `landscape`.
inline bool WriteTextDocument(const QString& path, const std::vector<std::string>& pageObjects,
                              const std::set<int>& landscape = {})
{
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    ofdTest::PackageBuilder builder;
    builder.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(static_cast<int>(pageObjects.size()),
                                                        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"))
        .Add("Doc_0/PublicRes.xml",
             "<ofd:Res" + ns + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    for (size_t i = 0; i < pageObjects.size(); ++i) {
        const std::string box = landscape.count(static_cast<int>(i)) ? "0 0 297 210" : "0 0 210 297";
        builder.Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                    "<ofd:Page" + ns + "><ofd:Area><ofd:PhysicalBox>" + box + "</ofd:PhysicalBox></ofd:Area>"
                        "<ofd:Content><ofd:Layer ID=\"2\">" + pageObjects[i] + "</ofd:Layer></ofd:Content></ofd:Page>");
    }
    return builder.WriteZip(path.toStdString());
}
