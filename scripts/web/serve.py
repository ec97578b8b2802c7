#!/usr/bin/env python3
"""Serves the browser game's folder on 127.0.0.1 only, cross-origin isolated
(COOP and COEP headers), so the page may run its hint search on a thread.

    serve.py FOLDER [PORT] [-q] [--no-isolation]
                PORT 8000 by default, 0 picks a free one; -q logs no requests;
                --no-isolation leaves the headers out (the page then runs
                without threads, as on a host that cannot send them)

The address it listens on is printed as its first line."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if "-q" not in sys.argv:
            super().log_message(format, *args)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("-")]
    Handler.isolated = "--no-isolation" not in sys.argv
    if not args:
        sys.exit("usage: serve.py FOLDER [PORT] [-q]")
    port = int(args[1]) if len(args) > 1 else 8000
    handler = functools.partial(Handler, directory=args[0])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
