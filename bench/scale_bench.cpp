// A generated document of many light pages (100,000 unless told otherwise) through the
// document session as the viewer uses it, printing seconds for each step:
//   open        DocumentSession::Open, to the point the first page can be drawn
//   open_cpu    the processor time of that step, which depends less on what else the
//               machine is running
//   first_page  rendering page 1 at 125 %
//   last_page   rendering the last page at 125 % right after
//   all_boxes   every page's size, as the viewer's page layout asks for them
//   close       destroying the session (the working folder goes with it)
// Usage: scale_bench [PAGES] [RUNS]; each run opens the document anew. Figures are the
// median of the runs.

#include "BenchDocument.h"
#include "DocumentSession.h"
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "Units.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const float kZoom = ofdBase::kViewerZoomFactor * 1.25f;

std::string LightDocument(const std::string& folder, int pages)
{
    const std::string bar = R"(<ofd:PathObject ID="1" Boundary="20 20 100 10" Fill="true"><ofd:AbbreviatedData>)"
                            R"(M 0 0 L 100 0 L 100 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>)";
    const std::string path = folder + "/light" + std::to_string(pages) + ".ofd";
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(static_cast<size_t>(pages), bar));
    return builder.WriteZip(path) ? path : std::string();
}

double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const std::function<bool()>& step, double* processorSeconds = nullptr)
{
    const auto start = Clock::now();
    const double processorStart = ThreadSeconds();
    if (!step()) {
        std::fprintf(stderr, "a step failed\n");
        std::exit(1);
    }
    if (processorSeconds)
        *processorSeconds = ThreadSeconds() - processorStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Rendered(const ofdSession::DocumentSession& session, int page)
{
    ofdSession::RenderRequest request;
    request.pageIndex = page;
    request.zoom = kZoom;
    return !session.Render(request).image.isNull();
}

std::map<std::string, double> OneRun(const std::string& file)
{
    std::map<std::string, double> figures;
    std::unique_ptr<ofdSession::DocumentSession> session;
    figures["1 open"] = Seconds([&] {
        std::string error;
        session = ofdSession::DocumentSession::Open(file, error);
        if (!session)
            std::fprintf(stderr, "%s\n", error.c_str());
        return session != nullptr;
    }, &figures["1 open_cpu"]);
    figures["2 first_page"] = Seconds([&] { return Rendered(*session, 0); });
    figures["3 last_page"] = Seconds([&] { return Rendered(*session, session->PageCount() - 1); });
    figures["4 all_boxes"] = Seconds([&] {
        for (int page = 0; page < session->PageCount(); ++page)
            session->PageBox(page);
        return true;
    });
    figures["5 close"] = Seconds([&] {
        session.reset();
        return true;
    });
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const ofdZlib::TempFolder work("scale-bench-");
    const std::string file = LightDocument(work.Path(), pages);
    if (file.empty() || runs < 1)
        return 1;
    std::map<std::string, std::vector<double>> all;
    for (int run = 0; run < runs; ++run) {
        for (const auto& [step, seconds] : OneRun(file))
            all[step].push_back(seconds);
    }
    std::printf("%d pages, median of %d runs\n", pages, runs);
    for (auto& [step, seconds] : all) {
        std::sort(seconds.begin(), seconds.end());
        std::printf("%-14s %8.3f s\n", step.c_str() + 2, seconds[seconds.size() / 2]);
    }
    std::printf("peak %.0f MB\n", PeakMegabytes());
    return 0;
}
