// CNoticeDownload: fetches the game notice over HTTP, one download at a
// time. The page counts only when it begins with "<notify>" (in any case);
// it is then written to the local file and the job marked done. The finished
// job is handed to the callback on the user-interface thread.
#pragma once

#include <QNetworkAccessManager>
#include <QPointer>

#include <functional>
#include <string>

class QNetworkReply;

struct NOTICEJOB {
    int bDone = 0;
    std::string szWebRoot;  // at most 64 bytes
    std::string szPath;     // "/notify/game/%d.txt"
    std::string szLocal;    // "%s%d_%d.txt": temporary folder, site, game
};

class CNoticeDownload {
public:
    using Done = std::function<void(const NOTICEJOB&)>;
    explicit CNoticeDownload(Done done) : m_done(std::move(done)) {}
    ~CNoticeDownload();

    // False (nothing started) while a download is still running.
    bool Start(NOTICEJOB job);
    bool IsBusy() const { return !m_reply.isNull(); }
    // The address of a job: "%s/%s" of root and path, with a scheme.
    static std::string JobUrl(const NOTICEJOB& job);
    // True when the page is a notice; writes it to the job's file.
    static bool StoreNotice(const QByteArray& page, NOTICEJOB& job);

private:
    QNetworkAccessManager m_net;
    QPointer<QNetworkReply> m_reply;
    NOTICEJOB m_job;
    Done m_done;
};
