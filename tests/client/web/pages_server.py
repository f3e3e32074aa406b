#!/usr/bin/python3
"""A loopback web server for the HTML pane tests.

Prints "port N" once it listens, then for every request one line
"GET <path>" and one "LANGUAGE <path> <Accept-Language>" ("-" when the
request has none). Pages are made from the path; it ends when its standard
input closes or after a minute, whichever comes first.
"""
import http.server
import sys
import threading

PAGES = {
    "/ok.html": "<html><body><p>advert</p></body></html>",
    "/child.html": "<html><body>child</body></html>",
    "/signed.html": "<html><body>signed</body></html>",
    "/advert/window/7/qv.htm": "<html><body><h1>advert</h1></body></html>",
    "/alert.html": "<html><body>advert<script>setTimeout(function () { alert('advert'); }, 100);</script></body></html>",
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("GET " + self.path, flush=True)
        print("LANGUAGE %s %s" % (self.path, self.headers.get("Accept-Language", "-")), flush=True)
        path = self.path.split("?")[0]
        port = self.server.server_address[1]
        if path == "/frames.html":
            body = ('<html><body><iframe src="http://localhost:%d/blocked.html"></iframe>'
                    '<iframe src="/child.html"></iframe></body></html>' % port)
        elif path == "/link.html":
            body = ('<html><body><a href="vnlold://127.0.0.1:%d/signed.html?a=1">go</a>'
                    '<span>other</span></body></html>' % port)
        elif path in PAGES:
            body = PAGES[path]
        else:
            self.send_response(404)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(b"<html><body>not here</body></html>")
            return
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    timer = threading.Timer(60, server.shutdown)
    timer.daemon = True
    timer.start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
