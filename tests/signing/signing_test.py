#!/usr/bin/env python3
"""Authenticode signatures of the shipped files, made through scripts/sign-file.sh (the path
scripts/release.sh takes) with throw-away certificates made here by OpenSSL, and judged by
osslsigncode and, under Wine, by WinVerifyTrust.

usage: signing_test.py CASE --sign-file SCRIPT --work-dir DIR --file PE [--file PE ...]
                       [--verify-trust PROGRAM --wine-run SCRIPT --prefix DIR]

CASE is one ctest case, Signing.CASE (see CASES). DIR is emptied first and holds everything the case makes.
Each case prints what it checked and exits 0 when every check held, 1 otherwise. A missing
osslsigncode or openssl fails the case; so do a missing Wine or program for the Wine case.
"""
import argparse
import hashlib
import http.server
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading

TRUST_E_NOSIGNATURE = 0x800B0100
TRUST_E_BAD_DIGEST = 0x80096010
# The DER encoding of 1.3.6.1.4.1.311.3.3.1, the attribute that holds an RFC 3161 time stamp
# in an Authenticode signature.
RFC3161_TIMESTAMP_OID = bytes.fromhex("060a2b0601040182370303 01".replace(" ", ""))
COMMAND_SECONDS = 120

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)
    return condition


def run(command, env=None, timeout=COMMAND_SECONDS):
    """Runs `command` with standard input closed; its CompletedProcess (text output)."""
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=timeout)


def run_or_die(command, env=None):
    result = run(command, env)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Workshop:
    """The case's folder and what it makes there: certificates, keys, signed files."""

    def __init__(self, folder, sign_file):
        self.folder = folder
        self.sign_file = sign_file
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def certificate(self, name, extended_key_usage="codeSigning", password=None):
        """A self-signed certificate (key usage digitalSignature, the given extended key
        usage) and its RSA key, as PEM files; the key encrypted when a password is given.
        Returns (certificate, key)."""
        config = self.path(name + ".cnf")
        with open(config, "w") as f:
            f.write("[req]\ndistinguished_name = dn\nprompt = no\nx509_extensions = ext\n"
                    f"[dn]\nCN = Vanu throw-away {name}\n"
                    "[ext]\nbasicConstraints = critical, CA:FALSE\n"
                    "keyUsage = critical, digitalSignature\n"
                    f"extendedKeyUsage = critical, {extended_key_usage}\n"
                    "subjectKeyIdentifier = hash\n")
        cert, key = self.path(name + ".pem"), self.path(name + ".key")
        key_options = ["-nodes"]
        if password is not None:
            key_options = ["-passout", "file:" + self.password_file(name, password)]
        run_or_die(["openssl", "req", "-x509", "-newkey", "rsa:2048", *key_options,
                    "-keyout", key, "-out", cert, "-days", "2", "-config", config])
        return cert, key

    def password_file(self, name, password):
        path = self.path(name + ".password")
        with open(path, "w") as f:
            f.write(password + "\n")
        return path

    def pkcs12(self, name, password):
        """A certificate and key in one PKCS#12 file protected by `password`; returns the
        file and the certificate (PEM)."""
        cert, key = self.certificate(name)
        bundle = self.path(name + ".p12")
        run_or_die(["openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-out", bundle,
                    "-passout", "file:" + self.password_file(name, password)])
        return bundle, cert

    def sign(self, source, signed, **settings):
        """Runs sign-file.sh with exactly the VANU_SIGN_* settings given (keyword names
        without the prefix: CERT, KEY, PKCS12, PASSWORD_FILE, TIMESTAMP_URL); its result."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANU_SIGN_")}
        env.update({"VANU_SIGN_" + k: v for k, v in settings.items()})
        return run(["bash", self.sign_file, source, signed], env)

    def sign_or_die(self, source, signed, **settings):
        result = self.sign(source, signed, **settings)
        if result.returncode != 0:
            sys.exit(f"sign-file.sh failed ({result.returncode}):\n{result.stderr}")

    def copy(self, source, name):
        target = self.path(name)
        shutil.copyfile(source, target)
        return target


def verifies(signed, ca, tsa_ca=None):
    """Whether `osslsigncode verify` accepts the file's signature with `ca` as the trusted
    certificate (and `tsa_ca` for a time stamp)."""
    command = ["osslsigncode", "verify", "-CAfile", ca, "-in", signed]
    if tsa_ca:
        command[2:2] = ["-TSA-CAfile", tsa_ca]
    result = run(command)
    return result.returncode == 0


def code_offset(path):
    """The file offset of the first byte of the .text section's raw data."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, _, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".text" and raw_size > 0:
            return raw_offset
    sys.exit(f"{path}: no .text section")


def flip_byte(path, offset):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)[0]
        f.seek(offset)
        f.write(bytes([byte ^ 0xFF]))


def signature_bytes(workshop, signed):
    """The file's signature (PKCS#7, DER) as osslsigncode extracts it."""
    out = workshop.path(os.path.basename(signed) + ".p7")
    run_or_die(["osslsigncode", "extract-signature", "-in", signed, "-out", out])
    with open(out, "rb") as f:
        return f.read()


# --- the cases -------------------------------------------------------------------------------

def signed_files_verify(args, workshop):
    """Each file signed with a PEM certificate and key verifies against that certificate as
    the trusted one, and not against another certificate."""
    cert, key = workshop.certificate("signer")
    other, _ = workshop.certificate("other")
    for index, source in enumerate(args.file):
        name = f"{index}-{os.path.basename(source)}"
        signed = workshop.path("signed-" + name)
        workshop.sign_or_die(source, signed, CERT=cert, KEY=key)
        check(verifies(signed, cert), f"{source}: signed, verifies against its certificate")
        check(not verifies(signed, other), f"{source}: does not verify against another certificate")


def altered_file_fails(args, workshop):
    """A signed file with one byte of its code changed afterwards fails verification."""
    cert, key = workshop.certificate("signer")
    for index, source in enumerate(args.file):
        name = f"{index}-{os.path.basename(source)}"
        signed = workshop.path("signed-" + name)
        workshop.sign_or_die(source, signed, CERT=cert, KEY=key)
        altered = workshop.copy(signed, "altered-" + name)
        flip_byte(altered, code_offset(altered) + 0x100)
        check(verifies(signed, cert), f"{source}: the signed file verifies")
        check(not verifies(altered, cert), f"{source}: with one code byte flipped it does not")


def removing_the_signature_gives_back_the_file(args, workshop):
    """osslsigncode remove-signature on a signed file gives back the unsigned file, byte for
    byte (the build pads the shipped files so that signing adds nothing before the signature)."""
    cert, key = workshop.certificate("signer")
    for index, source in enumerate(args.file):
        name = f"{index}-{os.path.basename(source)}"
        signed = workshop.path("signed-" + name)
        workshop.sign_or_die(source, signed, CERT=cert, KEY=key)
        removed = workshop.path("removed-" + name)
        run_or_die(["osslsigncode", "remove-signature", "-in", signed, "-out", removed])
        check(sha256(signed) != sha256(source), f"{source}: signing changed the file")
        check(sha256(removed) == sha256(source),
              f"{source}: without its signature it is the unsigned file again")


def protected_keys_with_a_password_file(args, workshop):
    """A PKCS#12 file and an encrypted PEM key, each opened with the password from
    VANU_SIGN_PASSWORD_FILE, sign files that verify."""
    source = args.file[0]
    bundle, bundle_cert = workshop.pkcs12("bundle", "pkcs12 secret")
    pem_cert, pem_key = workshop.certificate("encrypted", password="pem secret")
    rows = [
        ("PKCS#12", bundle_cert,
         dict(PKCS12=bundle, PASSWORD_FILE=workshop.path("bundle.password"))),
        ("encrypted PEM key", pem_cert,
         dict(CERT=pem_cert, KEY=pem_key, PASSWORD_FILE=workshop.path("encrypted.password"))),
    ]
    for what, cert, settings in rows:
        signed = workshop.path("signed-" + what.replace(" ", "-").replace("#", ""))
        result = workshop.sign(source, signed, **settings)
        check(result.returncode == 0 and verifies(signed, cert),
              f"{what} with its password file: signed and verified {result.stderr.strip()}")


def refuses_incomplete_or_wrong_settings(args, workshop):
    """Settings that cannot give a good signature make sign-file.sh fail, leave no output
    file (not even an old one) and leave the input as it was."""
    source = workshop.copy(args.file[0], "input.bin")
    before = sha256(source)
    cert, key = workshop.certificate("signer")
    bundle, _ = workshop.pkcs12("bundle", "right")
    wrong = workshop.password_file("wrong", "wrong")
    closed_port = free_loopback_port()
    rows = [
        ("no certificate at all", {}),
        ("a certificate without its key", dict(CERT=cert)),
        ("a key without its certificate", dict(KEY=key)),
        ("a PKCS#12 file and PEM files at once", dict(PKCS12=bundle, CERT=cert, KEY=key)),
        ("a certificate file that does not exist",
         dict(CERT=workshop.path("missing.pem"), KEY=key)),
        ("a PKCS#12 file with the wrong password", dict(PKCS12=bundle, PASSWORD_FILE=wrong)),
        ("a time-stamp server that does not answer",
         dict(CERT=cert, KEY=key, TIMESTAMP_URL=f"http://127.0.0.1:{closed_port}/")),
    ]
    for what, settings in rows:
        out = workshop.path("out.exe")
        with open(out, "w") as f:
            f.write("an earlier output")
        result = workshop.sign(source, out, **settings)
        check(result.returncode != 0 and not os.path.exists(out) and sha256(source) == before,
              f"{what}: refused, no output, input untouched")


def free_loopback_port():
    """A loopback port that nothing listens on (bound, then let go)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class TimeStampAuthority:
    """An RFC 3161 time-stamp server on 127.0.0.1 for the length of a `with` block: each POST
    is answered by `openssl ts -reply` with a throw-away time-stamping certificate. Requests
    over 64 KiB are refused; at most 20 requests are served, each bounded in time."""

    def __init__(self, workshop):
        self.cert, key = workshop.certificate("tsa", extended_key_usage="timeStamping")
        config = workshop.path("tsa.cnf")
        with open(config, "w") as f:
            f.write("[tsa]\ndefault_tsa = tsa_config\n[tsa_config]\n"
                    f"serial = {workshop.path('tsa.serial')}\n"
                    f"signer_cert = {self.cert}\nsigner_key = {key}\nsigner_digest = sha256\n"
                    "default_policy = 1.3.6.1.4.1.55555.1\ndigests = sha256, sha1\n"
                    "accuracy = secs:1\nordering = no\ntsa_name = no\n"
                    "ess_cert_id_chain = no\ness_cert_id_alg = sha256\n")
        with open(workshop.path("tsa.serial"), "w") as f:
            f.write("01\n")
        self.requests = 0
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            timeout = 30

            def do_POST(self):
                authority.requests += 1
                length = int(self.headers.get("Content-Length", "0"))
                if not 0 < length <= 64 * 1024 or authority.requests > 20:
                    self.send_error(400)
                    return
                query, reply = workshop.path("request.tsq"), workshop.path("reply.tsr")
                with open(query, "wb") as f:
                    f.write(self.rfile.read(length))
                result = run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query,
                              "-out", reply], timeout=30)
                if result.returncode != 0:
                    self.send_error(500, result.stderr[:200])
                    return
                with open(reply, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def __enter__(self):
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(10)


def time_stamp_only_when_configured(args, workshop):
    """Without VANU_SIGN_TIMESTAMP_URL the signature carries no time stamp; with it, the
    configured server's time stamp, which verifies against that server's certificate."""
    source = args.file[0]
    cert, key = workshop.certificate("signer")
    plain = workshop.path("signed-plain")
    workshop.sign_or_die(source, plain, CERT=cert, KEY=key)
    check(RFC3161_TIMESTAMP_OID not in signature_bytes(workshop, plain),
          "without a time-stamp server: no time stamp in the signature")
    with TimeStampAuthority(workshop) as tsa:
        stamped = workshop.path("signed-stamped")
        result = workshop.sign(source, stamped, CERT=cert, KEY=key, TIMESTAMP_URL=tsa.url)
        check(result.returncode == 0 and tsa.requests == 1,
              f"with {tsa.url}: signed after one request to it {result.stderr.strip()}")
    if result.returncode == 0:
        check(RFC3161_TIMESTAMP_OID in signature_bytes(workshop, stamped),
              "the signature holds the time stamp")
        check(verifies(stamped, cert, tsa_ca=tsa.cert),
              "the signature and its time stamp verify")


def win_verify_trust_under_wine(args, workshop):
    """WinVerifyTrust under Wine, with the throw-away certificate trusted in the prefix (so
    the answers are those of a Windows machine that trusts it): a signed file is accepted,
    the same file with one code byte flipped is refused for its digest, an unsigned file for
    having no signature. (Wine 8 does not judge the certificate itself: it accepts an
    untrusted one too, so the trust decision is left to osslsigncode in the other cases.)"""
    if not (args.verify_trust and args.wine_run and args.prefix):
        sys.exit("the Wine case needs --verify-trust, --wine-run and --prefix")
    cert, key = workshop.certificate("signer")
    der = workshop.path("signer.der")
    run_or_die(["openssl", "x509", "-in", cert, "-outform", "DER", "-out", der])
    expected = {}
    for index, source in enumerate(args.file):
        name = f"{index}-{os.path.basename(source)}"
        unsigned = workshop.copy(source, "unsigned-" + name)
        signed = workshop.path("signed-" + name)
        workshop.sign_or_die(source, signed, CERT=cert, KEY=key)
        altered = workshop.copy(signed, "altered-" + name)
        flip_byte(altered, code_offset(altered) + 0x100)
        expected.update({unsigned: TRUST_E_NOSIGNATURE, signed: 0, altered: TRUST_E_BAD_DIGEST})

    def windows_path(path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    result = run([args.wine_run, args.prefix, args.verify_trust, "--trust", windows_path(der),
                  *[windows_path(p) for p in expected]], timeout=300)
    if not check(result.returncode == 0, f"verify_trust ran ({result.returncode}) {result.stderr.strip()}"):
        return
    answers = {}
    for line in result.stdout.splitlines():
        code, _, path = line.strip().partition(" ")
        answers[path] = int(code, 16)
    for path, code in expected.items():
        got = answers.get(windows_path(path))
        check(got == code, f"{os.path.basename(path)}: 0x{code:08x}"
              + ("" if got == code else f" (got {'nothing' if got is None else f'0x{got:08x}'})"))


CASES = {
    "SignedFilesVerify": signed_files_verify,
    "AlteredFileFailsVerification": altered_file_fails,
    "RemovingTheSignatureGivesBackTheFile": removing_the_signature_gives_back_the_file,
    "ProtectedKeysWithAPasswordFile": protected_keys_with_a_password_file,
    "RefusesIncompleteOrWrongSettings": refuses_incomplete_or_wrong_settings,
    "TimeStampOnlyWhenConfigured": time_stamp_only_when_configured,
    "WinVerifyTrustUnderWine": win_verify_trust_under_wine,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--sign-file", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--file", action="append", required=True)
    parser.add_argument("--verify-trust")
    parser.add_argument("--wine-run")
    parser.add_argument("--prefix")
    args = parser.parse_args()
    for tool in ("osslsigncode", "openssl"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (scripts/bootstrap.sh installs it)")
    for path in args.file:
        if not os.path.isfile(path):
            sys.exit(f"no file {path}: build the deliverables first")
    CASES[args.case](args, Workshop(args.work_dir, args.sign_file))
    print(f"{len(failures)} check(s) failed" if failures else "every check held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
