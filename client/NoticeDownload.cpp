/*
 * Fetches one page at a time, stores it if it is a notice, and reports the job through m_done.
 * Start keeps the job in m_job, and m_reply marks the download as running until the finished
 * handler clears it. A failed job still reaches the callback, with bDone not set to 1 by this
 * code.
 */
#include "client/NoticeDownload.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>

#include "client/core/ClientUtil.h"
#include "platform/Paths.h"

CNoticeDownload::~CNoticeDownload() {
    if (m_reply) {
        // Disconnecting comes first because abort emits finished, which would run the handler
        // during destruction.
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
    }
}

std::string CNoticeDownload::JobUrl(const NOTICEJOB& job) {
    std::string url = job.szWebRoot + "/" + job.szPath;
    EnsureUrlScheme(url);
    return url;
}

bool CNoticeDownload::StoreNotice(const QByteArray& page, NOTICEJOB& job) {
    if (page.size() < 8 || qstrnicmp(page.constData(), "<notify>", 8) != 0) return false;
    FILE* f = std::fopen(platform::GbkToPath(job.szLocal).c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(page.constData(), 1, static_cast<std::size_t>(page.size()), f) ==
                    static_cast<std::size_t>(page.size());
    std::fclose(f);
    job.bDone = ok ? 1 : 0;
    return ok;
}

bool CNoticeDownload::Start(NOTICEJOB job) {
    if (IsBusy()) return false;
    m_job = std::move(job);
    const QUrl url(QString::fromLatin1(JobUrl(m_job).c_str()));
    // An unusable address counts as started: the callback runs before Start returns.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        m_done(m_job);
        return true;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    m_reply = m_net.get(request);
    QObject::connect(m_reply.data(), &QNetworkReply::finished, m_reply.data(), [this] {
        QNetworkReply* reply = m_reply.data();
        // Cleared before the callback, so IsBusy is already false there.
        m_reply.clear();
        if (reply->error() == QNetworkReply::NoError) StoreNotice(reply->readAll(), m_job);
        reply->deleteLater();
        m_done(m_job);
    });
    return true;
}
