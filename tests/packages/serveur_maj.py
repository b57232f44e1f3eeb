#!/usr/bin/env python3
"""Local HTTPS update site for the tests: makes a certificate authority of its own and a
certificate for 127.0.0.1 in FOLDER, serves FOLDER/site on 127.0.0.1 (a free port, printed
on the first line of standard output) until its standard input closes.

Files whose name contains "tronque" announce their full length and stop at half of it;
files whose name contains "lent" are sent in 64 KiB blocks 0.2 s apart."""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

dossier = sys.argv[1]
site = os.path.join(dossier, "site")


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def certificats():
    ca_cle, ca = os.path.join(dossier, "ca.key"), os.path.join(dossier, "ca.pem")
    cle, csr, cert = (os.path.join(dossier, n) for n in ("srv.key", "srv.csr", "srv.pem"))
    ext = os.path.join(dossier, "srv.ext")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", ca_cle, "-out", ca, "-days", "2", "-subj", "/CN=Autorite essai ORMIZAN")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", cle, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_cle, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return cert, cle


class Gestionnaire(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        chemin = os.path.normpath(os.path.join(site, self.path.lstrip("/")))
        if not chemin.startswith(site + os.sep) or not os.path.isfile(chemin):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(chemin, "rb") as f:
            corps = f.read()
        nom = os.path.basename(chemin)
        self.send_response(200)
        self.send_header("Content-Length", str(len(corps)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if "tronque" in nom:
                self.wfile.write(corps[: len(corps) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            if "lent" in nom:
                for i in range(0, len(corps), 65536):
                    self.wfile.write(corps[i:i + 65536])
                    self.wfile.flush()
                    time.sleep(0.2)
                return
            self.wfile.write(corps)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    cert, cle = certificats()
    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Gestionnaire)
    contexte = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexte.load_cert_chain(cert, cle)
    serveur.socket = contexte.wrap_socket(serveur.socket, server_side=True)
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    print(serveur.server_address[1], flush=True)
    sys.stdin.read()
    serveur.shutdown()


main()
