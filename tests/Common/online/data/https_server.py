#!/usr/bin/python3
"""A scripted HTTPS server on 127.0.0.1 for the online catalogue's tests.

    https_server.py CERT KEY ROUTES LOG

CERT and KEY "-" serve plain HTTP (for checking that nothing speaks it).
Listens on a free port and prints it as the first line of standard output.
ROUTES is a JSON file read afresh for every request: an object from path to
a route {"status": 200, "body": "text", "bodyFile": "path", "size": N,
"headers": {..}, "stall": seconds, "stallAfterHeaders": seconds}. A path
without a route answers 404. LOG receives one line per request: method, path and body, separated by tabs
(bodies are URL-encoded forms).
"""

import http.server
import json
import ssl
import sys
import threading
import time

CERT, KEY, ROUTES, LOG = sys.argv[1:5]
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with log_lock, open(LOG, "a") as f:
            f.write("%s\t%s\t%s\n" % (method, self.path, body.replace("\n", " ").replace("\t", " ")))
        with open(ROUTES) as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0], {"status": 404, "body": "missing"})
        if route.get("stall"):
            time.sleep(route["stall"])
        if "bodyFile" in route:
            with open(route["bodyFile"], "rb") as f:
                payload = f.read()
        elif "size" in route:
            payload = b"<" * route["size"]
        else:
            payload = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if route.get("stallAfterHeaders"):
            self.wfile.flush()
            time.sleep(route["stallAfterHeaders"])
        try:
            self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def do_POST(self):
        self.answer("POST")

    def do_GET(self):
        self.answer("GET")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if CERT != "-":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
