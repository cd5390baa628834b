#pragma once
// The page engine: a browser widget of its own. It loads a page (Qt Network, following
// redirects; local files directly), decodes it by its charset, has the element tree built in a
// process of its own (PageReader) and shows it in a QTextBrowser. No script runs.
//
// A navigation error is a network error, an HTTP status of 400 or more, a missing local file,
// a load not finished within the timeout (counted from the request, however slowly the bytes
// trickle in) or a TLS error; the engine then shows a German error page. A page that came but
// could not be read is no navigation error: the engine shows instead "Die Seite konnte nicht
// gelesen werden: <cause>" and completes the navigation as usual. So is a page larger than
// kMaxPageBytes from the disk or kMaxNetworkPageBytes from the network, refused before it is
// parsed (and from the network as soon as its announced length or its bytes pass the bound),
// with its size where it is known; and so is a page the helper failed on, timed out or ran out
// of memory on. Loading stays asynchronous throughout: the GUI thread never waits for the
// parser, and a page's helper still running when a navigation stops or another begins is ended
// at once (PageReader).
//
// Local files: only pages that are local files themselves load pictures and style sheets, and
// only from local files; a page from the network loads none at all (whatever its names say:
// paths, file: addresses) and opens no file: address. Local files are read only when they are
// regular files (platform::WholeFile). A picture refused is an empty transparent image, never
// nothing, so that Qt does not open the picture's name itself.
//
// Addresses as typed: an absolute path is a local file, an address with a scheme stays as it
// is, anything else is a web address ("192.168.0.200/html/status.htm" is http).
//
// Usable on its own:
//   auto* engine = new PageEngine(parent);
//   engine->navigate("Background.htm");        // a path, file:// or http(s):// address
//   connect(engine, &PageEngine::documentComplete, ...);
// Every navigation ends with exactly one documentComplete (also after an error, with the error
// page shown) or one stopped; navigate(), goBack() and goForward() give false when nothing starts.

#include "PageDocument.h"
#include "PageReader.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <string>
#include <vector>

class QImage;
class QNetworkAccessManager;
class QNetworkReply;
class QPrintPreviewDialog;
class QPrinter;
class QTimer;

class PageEngine : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kMaxPageBytes = 16LL * 1024 * 1024;
    // A logger's page is some 40 KB; nothing it could send comes near this.
    static constexpr qint64 kMaxNetworkPageBytes = 4LL * 1024 * 1024;
    static constexpr int kTextZoomLevels = 5;
    // A page whose layout would take this many of ShownBudget's units gets its scroll bar at
    // once: when it appears, the view lays the page out again.
    static constexpr double kLargePage = 100000;

    explicit PageEngine(QWidget* parent = nullptr);
    ~PageEngine() override;

    // An address as the user types it: a path, file://, http://, https:// or about:blank.
    bool navigate(const QString& address);
    bool goBack();
    bool goForward();
    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex + 1 < int(m_history.size()); }
    // Loads the current address again; false when there is none.
    bool reloadPage();
    // Stops a running load; false when none ran.
    bool stop();
    bool isLoading() const { return m_loading; }

    QUrl address() const { return m_address; }
    QString pageTitle() const { return QString::fromStdString(m_document.title()); }
    // The page's elements; changes through it are shown after refresh().
    PageDocument& page() { return m_document; }
    const PageDocument& page() const { return m_document; }
    bool hasPage() const { return !m_document.isEmpty(); }
    // The page as it came, decoded to UTF-8.
    const std::string& source() const { return m_source; }
    const std::string& charset() const { return m_charset; }
    void refresh();

    // Writes the page (its current elements) in its own charset; false when the file cannot be
    // written.
    bool saveDocument(const QString& path) const;
    // Writes exactly the outer HTML of the page's root element; false when there is no page or
    // the file cannot be written.
    bool saveRootElement(const QString& path) const;

    // The print dialog for printer over dialogParent, then the page; false when cancelled.
    bool printWithDialog(QPrinter* printer, QWidget* dialogParent);
    // A page preview of this page (window-modal, deleted on close); printer null: one of its own.
    QPrintPreviewDialog* openPrintPreview(QPrinter* printer, QWidget* dialogParent);

    // The time a load from the network may take as a whole.
    void setLoadTimeout(int ms) { m_timeoutMs = ms; }
    // 0 smallest to 4 largest; 2 is the normal size.
    void setTextZoom(int level);
    int textZoom() const { return m_textZoom; }

    // Offline, only local pages load; the switch holds for every engine of the process.
    static void setOffline(bool offline);
    static bool isOffline();

    // An address without its user name and password, for traces and messages.
    static QString displayAddress(const QUrl& url);
    // The address that navigate() goes to for a typed address.
    static QUrl resolve(const QString& address);

signals:
    void navigationStarting(const QUrl& url);
    void documentComplete(const QUrl& url);
    void downloadEnded();
    void navigateError(const QUrl& url, const QString& reason);
    void stopped();
    void pageTitleChanged(const QString& title);
    // The element tree was replaced (a new page, an error page).
    void pageReplaced();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    enum class HistoryMove { Add, Keep };

    void start(const QUrl& url, HistoryMove move);
    void loadLocal(const QUrl& url, HistoryMove move, quint64 generation);
    void takeBytes(QNetworkReply* reply, quint64 generation);
    void finishReply(QNetworkReply* reply, HistoryMove move, quint64 generation);
    void abandonReply();
    void onDeadline();
    // Has the bytes read (PageReader); the page is taken when its tree comes.
    void showPage(const QUrl& url, std::string_view bytes, std::string_view contentType, HistoryMove move);
    void takePage(const QUrl& url, PageDocument document, HistoryMove move);
    void fail(const QUrl& url, const QString& reason);
    // A page of the engine's own in place of the page at url.
    void showMessage(const QUrl& url, PageDocument page);
    // Why a page above its bound is not read: its size where known (announced by the server, or
    // the file's), else that it passed the bound.
    static std::string tooLarge(qint64 size, qint64 bound, const char* kind);
    // A page above its bound: not read, and shown as a page that could not be read.
    void refuseTooLarge(const QUrl& url, qint64 size);
    void finishLoad();
    // Shows the page (ShownPage, within its budget).
    void render();
    void takeDocument(QTextDocument* shownDocument, bool large);
    void replaceDocument(QTextDocument* next);
    qreal heightAtLeast(QTextDocument* shownDocument, qreal lineHeight);
    QImage decodePicture(const QByteArray& bytes);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body; // of m_reply, as far as it came
    QTimer* m_deadline;
    quint64 m_generation = 0;
    bool m_loading = false;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_textZoom = 2;
    qreal m_basePointSize = 0;
    long long m_picturePixels = 0; // decoded for the page shown

    QUrl m_address;
    PageDocument m_document;
    std::string m_source;
    std::string m_charset;
    std::vector<QUrl> m_history;
    int m_historyIndex = -1;
    PageReader m_reader; // last: results stop coming before the rest goes
};
