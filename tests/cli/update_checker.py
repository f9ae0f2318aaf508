#!/usr/bin/env python3
"""up/fm_up_checker against local HTTPS servers on 127.0.0.1 with certificates made here by
openssl: the newest valid release date recorded once, marks kept, and every faulty answer
(untrusted or wrong-host certificate, redirect to http, endless redirects, 404, oversized or
stalled body, listing without the parent row) leaving "up_dates.txt" as it was, in time."""
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time

from clitest import DIST, check, finish

CHECKER = os.path.join(DIST, "up", "fm_up_checker")
CONNECT_TIMEOUT, TIMEOUT = 2, 3


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_certificates(d):
    """A throw-away CA; a server certificate for 127.0.0.1 signed by it, one for another host
    signed by it, and a self-signed one for 127.0.0.1."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=Formia Test CA", cwd=d)

    def signed(name, san):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", "/CN=" + name, cwd=d)
        with open(os.path.join(d, name + ".ext"), "w") as f:
            f.write("subjectAltName=" + san + "\n")
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext", cwd=d)

    signed("server", "IP:127.0.0.1")
    signed("otherhost", "DNS:updates.example.invalid")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem",
            "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", cwd=d)


def listing(*names, parent=True):
    rows = ['<tr><td valign="top"><img src="/icons/back.gif" alt="[PARENTDIR]"></td>'
            '<td><a href="/program_files/">Parent Directory</a></td></tr>'] if parent else []
    rows += ['<tr><td><a href="%s/">%s/</a></td><td>2024-01-01 10:00</td></tr>' % (n, n) for n in names]
    return ("<html><body><table>" + "\n".join(rows) + "</table></body></html>").encode()


PAGES = {
    "/ok/": listing("x_2024.01.10", "x_2024.02.01", "readme"),
    "/same/": listing("x_2024.02.01"),
    "/odd/": listing("upd_abc", "x_2024.13.40", "x_2024.02.30", "x_", "x_2024.1.5", "x_2024.03.01"),
    "/noparent/": listing("x_2030.01.01", parent=False),
    "/unterminated/": listing("x_2024.03.01") + b'<a href="x_2031.01.01',
}


class Handler(http.server.BaseHTTPRequestHandler):
    plain_port = 0
    agents = []

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        Handler.agents.append(self.headers.get("User-Agent", ""))
        p = self.path
        if p in PAGES:
            self.send(200, PAGES[p], [("Content-Type", "text/html")])
        elif p == "/moved/":
            self.send(302, headers=[("Location", "/ok/")])
        elif p == "/to-http/":
            self.send(302, headers=[("Location", "http://127.0.0.1:%d/ok/" % Handler.plain_port)])
        elif p.startswith("/loop"):
            self.send(302, headers=[("Location", "/loop%d/" % (len(p) + 1))])
        elif p == "/big/":
            body = listing("x_2030.01.01") + b" " * (1 << 20)
            self.send(200, body, [("Content-Type", "text/html")])
        elif p == "/endless/":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(listing("x_2030.01.01"))
            try:
                for _ in range(4096):
                    self.wfile.write(b" " * 65536)
            except OSError:
                pass
        elif p == "/stall/":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(listing("x_2030.01.01")[:50])
            self.wfile.flush()
            time.sleep(TIMEOUT + 3)
        else:
            self.send(404, b"not found")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def handle_error(self, request, client_address):
        pass  # the checker hangs up on purpose in several cases


def serve(cert_dir=None, cert=None):
    server = Server(("127.0.0.1", 0), Handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cert_dir, cert + ".pem"), os.path.join(cert_dir, cert + ".key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


ENV = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}


def run(checker, args, cwd=None):
    start = time.monotonic()
    r = subprocess.run([checker, *args], capture_output=True, env=ENV, cwd=cwd, timeout=60)
    return r.returncode, time.monotonic() - start, r.stdout + r.stderr


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


with tempfile.TemporaryDirectory() as tmp:
    certs = os.path.join(tmp, "certs")
    os.mkdir(certs)
    make_certificates(certs)
    ca = os.path.join(certs, "ca.pem")
    good, untrusted, wrong_host, plain = (serve(certs, "server"), serve(certs, "self"),
                                          serve(certs, "otherhost"), serve())
    servers = [good, untrusted, wrong_host, plain]
    Handler.plain_port = plain.server_address[1]
    check(all(s.server_address[0] == "127.0.0.1" for s in servers), "servers on loopback only")
    out = os.path.join(tmp, "up")
    os.mkdir(out)
    dates = os.path.join(out, "up_dates.txt")

    def url(server, path):
        return "https://127.0.0.1:%d%s" % (server.server_address[1], path)

    def checker(server, path, *extra):
        return run(CHECKER, ["--url", url(server, path), "--ca-file", ca, "--dir", out,
                             "--connect-timeout", str(CONNECT_TIMEOUT), "--timeout", str(TIMEOUT), *extra])

    # A first check creates the file with the newest date; the next adds nothing.
    rc, _, text = checker(good, "/ok/")
    check(rc == 0 and read(dates) == b"2024-02-01\r\n", "first check: %d %r %r" % (rc, read(dates), text))
    rc, _, _ = checker(good, "/ok/")
    check(rc == 0 and read(dates) == b"2024-02-01\r\n", "second check adds nothing: %r" % read(dates))
    check(Handler.agents and all(a.startswith("fm_up_checker/") for a in Handler.agents),
          "own user agent: %r" % Handler.agents[:1])

    # A newer date goes in front; the old lines and their marks stay byte for byte.
    write(dates, b"2024-01-10=v+\r\n2023-12-01=v\n")
    rc, _, _ = checker(good, "/moved/")
    check(rc == 0 and read(dates) == b"2024-02-01\r\n2024-01-10=v+\r\n2023-12-01=v\n",
          "https redirect followed, lines kept: %r" % read(dates))
    write(dates, b"2024-02-01=v+\r\n")
    rc, _, _ = checker(good, "/same/")
    check(rc == 0 and read(dates) == b"2024-02-01=v+\r\n", "mark untouched: %r" % read(dates))

    # Folder names that are no calendar date are ignored, they do not pass for the newest.
    write(dates, b"2024-01-01\r\n")
    rc, _, _ = checker(good, "/odd/")
    check(rc == 0 and read(dates) == b"2024-03-01\r\n2024-01-01\r\n", "odd names ignored: %r" % read(dates))
    rc, _, _ = checker(good, "/unterminated/")
    check(rc == 0 and read(dates) == b"2024-03-01\r\n2024-01-01\r\n", "unterminated row: %r" % read(dates))

    # Every failure leaves the file as it was and ends within the time-outs.
    before = b"2024-01-01=v\r\n"
    cases = [
        ("untrusted certificate", untrusted, "/ok/", 2),
        ("wrong host", wrong_host, "/ok/", 2),
        ("redirect to http", good, "/to-http/", 2),
        ("endless redirects", good, "/loop/", 2),
        ("404", good, "/nothing/", 2),
        ("oversized body", good, "/big/", 2),
        ("endless body", good, "/endless/", 2),
        ("stalled body", good, "/stall/", 2),
        ("no parent row", good, "/noparent/", 0),
    ]
    for name, server, path, expected in cases:
        write(dates, before)
        rc, elapsed, text = checker(server, path)
        check(rc == expected, "%s: exit %d %r" % (name, rc, text))
        check(rc == 0 or text.count(b"\n") == 1 and text.startswith(b"fm_up_checker: "),
              "%s: one line says why: %r" % (name, text))
        check(read(dates) == before, "%s: file unchanged: %r" % (name, read(dates)))
        check(elapsed < TIMEOUT + 2, "%s: ended in %.1f s" % (name, elapsed))
    # Addresses that cannot be reached say why in one line on stderr.
    closed = socket.socket()
    closed.bind(("127.0.0.1", 0))
    refused_port = closed.getsockname()[1]
    closed.close()
    for name, address, why in [("plain http", "http://127.0.0.1:%d/ok/" % Handler.plain_port, b"https"),
                               ("refused connection", "https://127.0.0.1:%d/ok/" % refused_port, b"127.0.0.1"),
                               ("bad host name", "https://no-such-host.invalid/", b"no-such-host.invalid")]:
        rc, _, text = run(CHECKER, ["--url", address, "--dir", out, "--connect-timeout", "2"])
        check(rc == 2 and read(dates) == before, "%s refused: %d" % (name, rc))
        check(text.startswith(b"fm_up_checker: ") and why in text and text.count(b"\n") == 1,
              "%s: one line says why: %r" % (name, text))
    rc, _, _ = run(CHECKER, ["--bogus"])
    check(rc != 0, "unknown option refused")

    # Without arguments, as the main program starts it: the settings beside the program, the
    # file beside the program.
    program = os.path.join(tmp, "program", "up")
    os.makedirs(program)
    shutil.copy2(CHECKER, program)
    write(os.path.join(program, "fm_up_checker.conf"),
          ("url=%s\nca_file=%s\nconnect_timeout=%d\ntimeout=%d\n"
           % (url(good, "/ok/"), ca, CONNECT_TIMEOUT, TIMEOUT)).encode())
    rc, _, text = run(os.path.join(program, "fm_up_checker"), [], cwd=tmp)
    check(rc == 0 and read(os.path.join(program, "up_dates.txt")) == b"2024-02-01\r\n",
          "no arguments: %d %r %r" % (rc, read(os.path.join(program, "up_dates.txt")), text))

    # A configuration that cannot be read, or holds a value its name does not take, is named.
    conf = os.path.join(program, "fm_up_checker.conf")
    with open(conf, "ab") as f:
        f.write(b"timeout=soon\n")
    rc, _, text = run(os.path.join(program, "fm_up_checker"), [], cwd=tmp)
    check(rc == 2 and b"fm_up_checker.conf" in text and b"timeout" in text, "malformed settings: %d %r" % (rc, text))
    if os.geteuid() != 0:
        os.chmod(conf, 0)
        rc, _, text = run(os.path.join(program, "fm_up_checker"), [], cwd=tmp)
        check(rc == 2 and b"fm_up_checker.conf" in text, "unreadable settings: %d %r" % (rc, text))

    for s in servers:
        s.shutdown()
        s.server_close()

finish()
