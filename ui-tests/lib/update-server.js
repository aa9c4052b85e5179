// A local HTTPS server standing in for the update address, with a throw-away certificate
// that the host is told to trust, and a closed port for a server that cannot be reached.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

/** A self-signed certificate for 127.0.0.1, made for one test and removed at its end. */
function throwAwayCertificate(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-tls-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const key = path.join(folder, 'key.pem');
  const cert = path.join(folder, 'cert.pem');
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-days',
      '1',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1',
      '-keyout',
      key,
      '-out',
      cert,
    ],
    { stdio: 'ignore' },
  );
  return { key: fs.readFileSync(key), cert: fs.readFileSync(cert), authorities: cert };
}

/**
 * Serves `manifest` (an object, written as JSON) at /version.json until the test ends.
 * Resolves with the host's environment that points the update check at it.
 */
async function updateServer(t, manifest) {
  const { key, cert, authorities } = throwAwayCertificate(t);
  const server = https.createServer({ key, cert }, (request, response) => {
    if (request.url !== '/version.json') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(JSON.stringify(manifest));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return {
    ZEPHANE_UPDATE_ADDRESS: `https://127.0.0.1:${server.address().port}/version.json`,
    ZEPHANE_UPDATE_AUTHORITIES: authorities,
  };
}

/** The host's environment for an update address on a port nothing listens at. */
async function closedUpdatePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return { ZEPHANE_UPDATE_ADDRESS: `https://127.0.0.1:${port}/version.json` };
}

module.exports = { updateServer, closedUpdatePort };
