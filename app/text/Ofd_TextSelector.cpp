/*
 * Turns a gesture on a page into a text selection. It reads each page's text on a job and caches
 * up to kKeptPages pages. select records the page and gesture, then works at once from the cache
 * or starts one read for that page. textRead caches the text and reworks the selection if the page
 * is still selected. A generation count, raised by setDocument, drops text read for an earlier
 * document.
 */
#include "Ofd_TextSelector.h"

#include "DocumentSession.h"
#include "Ofd_JobThread.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Pages whose text is kept; the rest are read again when needed.
constexpr size_t kKeptPages = 32;

}  // namespace

Ofd_TextSelector::Ofd_TextSelector(QObject* parent) : QObject(parent) {}

void Ofd_TextSelector::setDocument(std::weak_ptr<const ofdSession::DocumentSession> document)
{
    m_document = std::move(document);
    // Raising the generation drops reads still running. Clearing m_reading lets pages be read
    // again for the new document.
    ++m_generation;
    m_texts.clear();
    m_reading.clear();
    clear();
}

void Ofd_TextSelector::selectPage(int page) { select(page, TextGesture{TextGesture::Page, {}, {}}); }

void Ofd_TextSelector::clear()
{
    // The page that lost its selection is reported, so it redraws.
    const int old = m_page;
    m_page = -1;
    m_selection = TextSelection();
    if (old >= 0)
        emit selectionChanged(old);
}

void Ofd_TextSelector::select(int page, const TextGesture& gesture)
{
    if (page != m_page)
        clear();
    m_page = page;
    // Only the latest gesture is kept. A drag made while the text is still loading is applied
    // once, when the text arrives.
    m_gesture = gesture;
    if (m_texts.count(page)) {
        update();
        return;
    }
    const auto document = m_document.lock();
    // At most one read per page runs at a time; later gestures only replace m_gesture.
    if (!document || m_reading.contains(page))
        return;
    m_reading.insert(page);
    auto* job = new Ofd_PageTextThread(document, page, this);
    const int generation = m_generation;
    connect(job, &Ofd_PageTextThread::textReady, this, [this, generation](int read, const ofdRender::PageText& text) {
        if (generation == m_generation)
            textRead(read, text);
    });
    job->launch();
}

void Ofd_TextSelector::textRead(int page, const ofdRender::PageText& text)
{
    m_reading.remove(page);
    // The cache is emptied whole, not one page at a time: reading a 33rd page drops the 32 kept
    // before it.
    if (m_texts.size() >= kKeptPages)
        m_texts.clear();
    m_texts[page] = text;
    // Text for a page that is no longer selected is cached but not shown.
    if (page == m_page)
        update();
}

void Ofd_TextSelector::update()
{
    // at() needs m_page's text in the cache, which both callers check first.
    const ofdRender::PageText& text = m_texts.at(m_page);
    m_selection = TextSelection::For(text, m_gesture);
    // The X11 selection follows what is marked, as elsewhere on the desktop.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only a non-empty selection that has changed is published, so repeated updates with the same
    // text leave it alone.
    if (clipboard->supportsSelection() && !m_selection.IsEmpty() && m_selection.text != m_published) {
        m_published = m_selection.text;
        clipboard->setText(m_selection.text, QClipboard::Selection);
    }
    emit selectionChanged(m_page);
}

bool Ofd_TextSelector::copy() const
{
    if (m_selection.IsEmpty())
        return false;
    // Copies to the main clipboard, unlike update, which sets the X11 selection.
    QGuiApplication::clipboard()->setText(m_selection.text);
    return true;
}
