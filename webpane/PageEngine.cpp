#include "PageEngine.h"

#include "MessagePage.h"
#include "PageCharset.h"
#include "ShownPage.h"

#include "platform/Trace.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <utility>

namespace {

std::atomic<bool> g_offline{false};

constexpr double kZoomFactors[PageEngine::kTextZoomLevels] = {0.75, 0.875, 1.0, 1.25, 1.5};

const char* const kNotShown = "Die Seite kann nicht angezeigt werden";

// The page shown for an address that could not be loaded.
PageDocument errorPage(const QUrl& url, const QString& reason)
{
    const std::string address = PageEngine::displayAddress(url).toStdString();
    return MessagePage::make(kNotShown, kNotShown,
                             {{{"Die Adresse "}, {address, true}, {" ist nicht erreichbar."}},
                              {{"Grund: " + reason.toStdString()}},
                              {{"Prüfen Sie die Adresse und die Verbindung und versuchen Sie es erneut."}}});
}

// The page shown for a page that came but could not be read.
PageDocument unreadablePage(const QUrl& url, const std::string& cause)
{
    const std::string address = PageEngine::displayAddress(url).toStdString();
    return MessagePage::make(kNotShown, kNotShown,
                             {{{"Die Seite konnte nicht gelesen werden: " + cause + "."}},
                              {{"Adresse: "}, {address, true}}});
}

// "4,0 MB"
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace('.', ',') + QStringLiteral(" MB");
}

QString reasonFor(QNetworkReply::NetworkError error, const QString& text)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("Die Verbindung wurde abgelehnt.");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("Der Server wurde nicht gefunden.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Zeitüberschreitung beim Laden der Seite.");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("Die sichere Verbindung ist fehlgeschlagen.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("Zu viele oder unsichere Weiterleitungen.");
    default: return QStringLiteral("Netzwerkfehler (%1).").arg(text);
    }
}

// The bytes a data: address holds ("data:[type][;base64],text"); empty when it holds none.
QByteArray dataUrlBytes(const QUrl& url)
{
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return QByteArray("");
    const QByteArray header = text.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

} // namespace

PageEngine::PageEngine(QWidget* parent)
    : QTextBrowser(parent), m_network(new QNetworkAccessManager(this)), m_deadline(new QTimer(this)), m_reader(this)
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &PageEngine::onDeadline);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    m_basePointSize = font().pointSizeF() > 0 ? font().pointSizeF() : 10.0;
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.scheme().isEmpty() && link.path().isEmpty() && link.hasFragment()) {
            scrollToAnchor(link.fragment());
            return;
        }
        const QUrl target = m_address.resolved(link);
        if (target.isLocalFile() && !m_address.isLocalFile())
            return; // a page from the network never opens local files
        navigate(target.toString());
    });
}

PageEngine::~PageEngine()
{
    ++m_generation;
    if (m_reply)
        m_reply->abort();
}

void PageEngine::setOffline(bool offline)
{
    g_offline = offline;
}

bool PageEngine::isOffline()
{
    return g_offline;
}

QString PageEngine::displayAddress(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QUrl PageEngine::resolve(const QString& address)
{
    const QString text = address.trimmed();
    if (text.compare(QStringLiteral("about:blank"), Qt::CaseInsensitive) == 0)
        return QUrl(QStringLiteral("about:blank"));
    // Never relative to the working folder: a logger address typed without "http://" is no file.
    if (QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(QDir::cleanPath(text));
    return QUrl::fromUserInput(text);
}

bool PageEngine::navigate(const QString& address)
{
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url = resolve(address);
    if (!url.isValid())
        return false;
    start(url, HistoryMove::Add);
    return true;
}

bool PageEngine::goBack()
{
    if (!canGoBack())
        return false;
    --m_historyIndex;
    start(m_history[m_historyIndex], HistoryMove::Keep);
    return true;
}

bool PageEngine::goForward()
{
    if (!canGoForward())
        return false;
    ++m_historyIndex;
    start(m_history[m_historyIndex], HistoryMove::Keep);
    return true;
}

bool PageEngine::reloadPage()
{
    if (m_address.isEmpty())
        return false;
    start(m_address, HistoryMove::Keep);
    return true;
}

bool PageEngine::stop()
{
    if (!m_loading)
        return false;
    ++m_generation;
    // The page's helper, if it runs, ends at once.
    m_reader.cancel();
    abandonReply();
    m_loading = false;
    emit downloadEnded();
    emit stopped();
    return true;
}

void PageEngine::abandonReply()
{
    m_deadline->stop();
    m_body.clear();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void PageEngine::start(const QUrl& url, HistoryMove move)
{
    if (m_loading)
        stop();
    const quint64 generation = ++m_generation;
    m_loading = true;
    emit navigationStarting(url);

    if (url.isLocalFile() || url.scheme() == QLatin1String("about")) {
        // Completes from the event loop, as a network load would.
        QTimer::singleShot(0, this, [this, url, move, generation] { loadLocal(url, move, generation); });
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        QTimer::singleShot(0, this, [this, url, generation] {
            if (generation == m_generation)
                fail(url, QStringLiteral("Die Adressart wird nicht unterstützt."));
        });
        return;
    }
    if (isOffline()) {
        QTimer::singleShot(0, this, [this, url, generation] {
            if (generation == m_generation)
                fail(url, QStringLiteral("Die Seite ist im Offlinebetrieb nicht verfügbar."));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(20);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Webpane/1.0"));
    QNetworkReply* reply = m_network->get(request);
    // Bytes wait in the reply only up to this much; the page collects them in m_body.
    reply->setReadBufferSize(1024 * 1024);
    m_reply = reply;
    m_body.clear();
    m_deadline->start(m_timeoutMs);
    // The headers alone may refuse the page (an announced length beyond the bound).
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, generation] { takeBytes(reply, generation); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] { takeBytes(reply, generation); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, move, generation] { finishReply(reply, move, generation); });
}

std::string PageEngine::tooLarge(qint64 size, qint64 bound, const char* kind)
{
    const QString boundText = QString::number(bound >> 20) + QStringLiteral(" MB");
    if (size <= bound)
        return QStringLiteral("sie ist größer als %1, die Grenze für %2").arg(boundText, QString::fromUtf8(kind)).toStdString();
    return QStringLiteral("sie ist %1 groß, mehr als die Grenze von %2 für %3")
        .arg(megabytes(size), boundText, QString::fromUtf8(kind))
        .toStdString();
}

void PageEngine::refuseTooLarge(const QUrl& url, qint64 size)
{
    const bool local = url.isLocalFile();
    const std::string cause = local ? tooLarge(size, kMaxPageBytes, "lokale Seiten")
                                    : tooLarge(size, kMaxNetworkPageBytes, "Seiten aus dem Netz");
    PLATFORM_TRACE("Seite %s nicht gelesen: %s\n", displayAddress(url).toUtf8().constData(), cause.c_str());
    showMessage(url, unreadablePage(url, cause));
}

void PageEngine::takeBytes(QNetworkReply* reply, quint64 generation)
{
    if (generation != m_generation)
        return;
    // A length announced beyond the bound is refused before its bytes come.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced <= kMaxNetworkPageBytes) {
        m_body += reply->read(kMaxNetworkPageBytes + 1 - m_body.size());
        if (m_body.size() <= kMaxNetworkPageBytes)
            return;
    }
    const QUrl url = reply->request().url();
    abandonReply();
    refuseTooLarge(url, announced);
}

void PageEngine::onDeadline()
{
    if (!m_loading || !m_reply)
        return;
    const QUrl url = m_reply->request().url();
    abandonReply();
    fail(url, QStringLiteral("Zeitüberschreitung beim Laden der Seite."));
}

void PageEngine::loadLocal(const QUrl& url, HistoryMove move, quint64 generation)
{
    if (generation != m_generation)
        return;
    if (url.scheme() == QLatin1String("about")) {
        PageDocument blank = MessagePage::make({}, {}, {});
        m_charset = "utf-8";
        m_source = blank.html();
        takePage(url, std::move(blank), move);
        return;
    }
    const QString path = url.toLocalFile();
    // A page above the bound is refused with its size before it is read.
    struct stat status;
    if (::stat(path.toStdString().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > kMaxPageBytes) {
        refuseTooLarge(url, qint64(status.st_size));
        return;
    }
    platform::WholeFile file;
    if (!file.read(path.toStdString())) {
        fail(url, QStringLiteral("Die Datei wurde nicht gefunden."));
        return;
    }
    if (qint64(file.bytes().size()) > kMaxPageBytes) {
        refuseTooLarge(url, qint64(file.bytes().size()));
        return;
    }
    const QByteArray bytes = QByteArray::fromRawData(file.bytes().data(), qsizetype(file.bytes().size()));
    const bool plainText = path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    if (plainText) {
        const std::string wrapped = "<html><head></head><body><pre>"
            + QString::fromStdString(PageCharset::toUtf8(bytes.toStdString(), PageCharset::detect({}, bytes.toStdString())))
                  .toHtmlEscaped()
                  .toStdString()
            + "</pre></body></html>";
        showPage(url, wrapped, "text/html; charset=utf-8", move);
        return;
    }
    showPage(url, std::string_view(bytes.constData(), std::size_t(bytes.size())), {}, move);
}

void PageEngine::finishReply(QNetworkReply* reply, HistoryMove move, quint64 generation)
{
    reply->deleteLater();
    if (generation != m_generation)
        return;
    m_reply = nullptr;
    m_deadline->stop();
    QByteArray bytes = std::exchange(m_body, {});
    const QUrl url = reply->request().url();
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400)
            fail(url, QStringLiteral("Der Server meldet den Fehler %1.").arg(status));
        else
            fail(url, reasonFor(reply->error(), reply->errorString()));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        fail(url, QStringLiteral("Der Server meldet den Fehler %1.").arg(status));
        return;
    }
    bytes += reply->read(kMaxNetworkPageBytes + 1 - bytes.size());
    if (bytes.size() > kMaxNetworkPageBytes) {
        refuseTooLarge(url, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        return;
    }
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    showPage(reply->url(), std::string_view(bytes.constData(), std::size_t(bytes.size())),
             std::string_view(contentType.constData(), std::size_t(contentType.size())), move);
}

void PageEngine::showPage(const QUrl& url, std::string_view bytes, std::string_view contentType, HistoryMove move)
{
    std::string charset = PageCharset::detect(contentType, bytes);
    std::string source = PageCharset::toUtf8(bytes, charset);
    const quint64 generation = m_generation;
    m_reader.read(std::move(source), [this, url, move, generation, charset](PageReader::Result result) {
        if (generation != m_generation)
            return; // stopped, or another navigation began
        if (!result.read) {
            PLATFORM_TRACE("Seite %s nicht gelesen: %s\n%s", displayAddress(url).toUtf8().constData(),
                           result.failure.c_str(), result.errorLines.c_str());
            showMessage(url, unreadablePage(url, result.failure));
            return;
        }
        m_charset = charset;
        m_source = std::move(result.source);
        takePage(url, std::move(result.document), move);
    });
}

void PageEngine::takePage(const QUrl& url, PageDocument document, HistoryMove move)
{
    m_document = std::move(document);
    m_address = url;
    if (move == HistoryMove::Add) {
        m_history.resize(std::size_t(m_historyIndex + 1));
        m_history.push_back(url);
        m_historyIndex = int(m_history.size()) - 1;
    }
    render();
    emit pageReplaced();
    emit pageTitleChanged(pageTitle());
    finishLoad();
}

void PageEngine::fail(const QUrl& url, const QString& reason)
{
    emit navigateError(url, reason);
    showMessage(url, errorPage(url, reason));
}

void PageEngine::showMessage(const QUrl& url, PageDocument page)
{
    m_charset = "utf-8";
    m_document = std::move(page);
    m_source = m_document.html();
    m_address = url;
    render();
    emit pageReplaced();
    emit pageTitleChanged(pageTitle());
    finishLoad();
}

void PageEngine::finishLoad()
{
    m_loading = false;
    emit downloadEnded();
    emit documentComplete(m_address);
}

void PageEngine::refresh()
{
    render();
}

void PageEngine::render()
{
    QFont base = font();
    base.setPointSizeF(m_basePointSize * kZoomFactors[m_textZoom]);
    // The engine is the document's parent: its loadResource() answers the document's pictures.
    auto* shownDocument = new QTextDocument(this);
    shownDocument->setUndoRedoEnabled(false);
    shownDocument->setDefaultTextOption(document()->defaultTextOption());
    shownDocument->setDocumentMargin(document()->documentMargin());
    shownDocument->setDefaultFont(base);
    shownDocument->setMetaInformation(QTextDocument::DocumentUrl, m_address.toString());
    m_picturePixels = 0;
    const ShownPage shown = ShownPage::build(m_document, *shownDocument);
    takeDocument(shownDocument, shown.units() > kLargePage);
}

void PageEngine::takeDocument(QTextDocument* shownDocument, bool large)
{
    // Laid out once, at the view's width: a document with a page size lays itself out as soon
    // as it gets its layout, and the view lays it out again at its width; and once more when
    // its scroll bar then appears. So the document comes without a page size, and with the
    // scroll bar already there when it will surely need one (or when a second layout would
    // cost much).
    const QFontMetricsF metrics(shownDocument->defaultFont());
    const Qt::ScrollBarPolicy policy = large || heightAtLeast(shownDocument, metrics.lineSpacing() / 2) > viewport()->height()
        ? Qt::ScrollBarAlwaysOn
        : Qt::ScrollBarAsNeeded;
    if (policy != verticalScrollBarPolicy()) {
        // The page shown so far goes first: at the view's new width it would be laid out again.
        replaceDocument(new QTextDocument(this));
        setVerticalScrollBarPolicy(policy);
    }
    shownDocument->setPageSize(QSizeF(0, 0));
    replaceDocument(shownDocument);
}

void PageEngine::replaceDocument(QTextDocument* next)
{
    // The view deletes only the document it made itself; ours go here, from the event loop (a
    // page's document takes a while to go, which need not add to the time the new one takes).
    QTextDocument* previous = document();
    const bool ours = previous->parent() == this;
    setDocument(next);
    if (ours)
        previous->deleteLater();
}

qreal PageEngine::heightAtLeast(QTextDocument* shownDocument, qreal lineHeight)
{
    // Every block of text and every row of a table in the root frame takes a line at least.
    // Counted only as far as needed.
    qreal height = 0;
    const qreal needed = qreal(viewport()->height()) + lineHeight;
    for (auto it = shownDocument->rootFrame()->begin(); !it.atEnd() && height < needed; ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            const auto* table = qobject_cast<QTextTable*>(frame);
            height += lineHeight * (table ? table->rows() : 1);
        } else if (it.currentBlock().length() > 1) {
            height += lineHeight;
        }
    }
    return height;
}

void PageEngine::setTextZoom(int level)
{
    if (level < 0 || level >= kTextZoomLevels || level == m_textZoom)
        return;
    m_textZoom = level;
    if (hasPage())
        render();
}

bool PageEngine::saveDocument(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = PageCharset::fromUtf8(m_document.html(), m_charset);
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

bool PageEngine::saveRootElement(const QString& path) const
{
    const PageNode* root = m_document.root();
    if (!root)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = PageCharset::fromUtf8(PageDocument::outerHtml(*root), m_charset);
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

QVariant PageEngine::loadResource(int type, const QUrl& name)
{
    // Pictures and style sheets come from local pages only, from regular local files; a page
    // from the network loads nothing, neither from the network nor from the disk. No answer may
    // be null or a picture that does not decode: the text document and its picture handler
    // would then open the name as a local file themselves (a FIFO there blocks the engine). A
    // picture is therefore always a valid QImage, an empty transparent one when refused; the
    // handler takes a QImage both for the screen and for the printer.
    const QUrl url = m_address.resolved(name);
    QByteArray bytes;
    if (url.scheme() == QLatin1String("data")) {
        bytes = dataUrlBytes(url);
    } else if (m_address.isLocalFile() && url.isLocalFile()) {
        // A picture or a style sheet larger than a page is not read.
        platform::WholeFile file;
        if (QFileInfo(url.toLocalFile()).size() <= kMaxPageBytes && file.read(url.toLocalFile().toStdString()))
            bytes = QByteArray(file.bytes().data(), qsizetype(file.bytes().size()));
    }
    if (type != QTextDocument::ImageResource)
        return bytes.isNull() ? QByteArray("") : bytes;
    QImage image = decodePicture(bytes);
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image;
}

QImage PageEngine::decodePicture(const QByteArray& bytes)
{
    // The pictures of a page decode to at most ShownBudget::kPicturePixels together; a larger
    // one is refused by its size before it is decoded.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const long long pixels = (long long)(size.width()) * size.height();
    if (!size.isValid() || pixels > ShownBudget::kPicturePixels - m_picturePixels)
        return {};
    QImage image = reader.read();
    if (!image.isNull())
        m_picturePixels += (long long)(image.width()) * image.height();
    return image;
}

bool PageEngine::printWithDialog(QPrinter* printer, QWidget* dialogParent)
{
    QPrintDialog dialog(printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

QPrintPreviewDialog* PageEngine::openPrintPreview(QPrinter* printer, QWidget* dialogParent)
{
    auto* preview = printer ? new QPrintPreviewDialog(printer, dialogParent) : new QPrintPreviewDialog(dialogParent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("Seitenansicht"));
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { print(target); });
    preview->open();
    return preview;
}
