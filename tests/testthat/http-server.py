# A web server on 127.0.0.1 for the tests of URL input; each request is
# answered on a thread of its own, and the server exits by itself after
# its lifetime, whatever its clients do.
#
#   python3 http-server.py ROOT PORT_FILE LIFETIME_SECONDS
#
# writes the port it listens on to PORT_FILE (whole, by a rename) and
# answers:
#   /<name>            the file ROOT/<name>
#   /status/<code>     that status at once, with an empty body
#   /loop/<n>          a redirect to /loop/<n + 1>, without end
#   /cut/<name>        <name>'s full length declared, half its bytes sent,
#                      then the connection closed
#   /stall/<name>      <name>'s full length declared, half its bytes sent,
#                      then nothing until the server's lifetime ends
#   /endless/<name>    <name>'s bytes again and again, chunked, without end
import http.server
import os
import sys
import threading
import time

root, port_file, lifetime = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), float(sys.argv[3])


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body_of(self, prefix):
        with open(os.path.join(root, self.path[len(prefix):]), "rb") as f:
            return f.read()

    def head(self, status, length=None, headers=()):
        self.send_response(status)
        for key, value in headers:
            self.send_header(key, value)
        if length is None:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def answer(self):
        path = self.path
        if path.startswith("/status/"):
            self.head(int(path[8:]), 0)
        elif path.startswith("/loop/"):
            self.head(302, 0, [("Location", "/loop/%d" % (int(path[6:]) + 1))])
        elif path.startswith("/cut/") or path.startswith("/stall/"):
            stall = path.startswith("/stall/")
            body = self.body_of("/stall/" if stall else "/cut/")
            self.head(200, len(body))
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            if stall:
                time.sleep(lifetime)
            self.close_connection = True
        elif path.startswith("/endless/"):
            body = self.body_of("/endless/")
            self.head(200)
            chunk = b"%x\r\n" % len(body) + body + b"\r\n"
            while True:
                self.wfile.write(chunk)
        else:
            self.protocol_version = "HTTP/1.0"
            super().do_GET()


os.chdir(root)
http.server.ThreadingHTTPServer.daemon_threads = True
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Timer(lifetime, lambda: os._exit(0)).start()
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
