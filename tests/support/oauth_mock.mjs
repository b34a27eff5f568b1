// oauth2-mock-server on 127.0.0.1 over TLS for the sign-in tests.
// Usage: node oauth_mock.mjs MODULE CERT KEY AUTHORIZE_PATH TOKEN_PATH MODE
// MODE: "normal"; "deny" (the redirect reports access_denied, no code); "badstate" (the
// redirect carries another state); "nocode" (no code); "token400" (the token endpoint
// answers 400 invalid_grant). Prints the port once it listens; a line per token request
// goes to standard error as JSON (grant type, basic auth present, code_verifier present).
const [moduleDir, cert, key, authorizePath, tokenPath, mode] = process.argv.slice(2);
const { OAuth2Server } = await import(moduleDir + '/dist/index.mjs');
const server = new OAuth2Server(key, cert, { endpoints: { authorize: authorizePath, token: tokenPath } });
await server.issuer.keys.generate('RS256');
server.service.on('beforeAuthorizeRedirect', (redirect) => {
  const params = redirect.url.searchParams;
  if (mode === 'deny') {
    params.delete('code');
    params.set('error', 'access_denied');
  } else if (mode === 'badstate') {
    params.set('state', 'not-the-pending-state');
  } else if (mode === 'nocode') {
    params.delete('code');
  }
});
server.service.on('beforeResponse', (response, req) => {
  process.stderr.write(JSON.stringify({
    grant_type: req.body.grant_type,
    basic: (req.headers.authorization || '').startsWith('Basic '),
    verifier: 'code_verifier' in req.body,
    redirect_uri: req.body.redirect_uri,
  }) + '\n');
  if (mode === 'token400') {
    response.statusCode = 400;
    response.body = { error: 'invalid_grant' };
  }
});
await server.start(0, '127.0.0.1');
process.stdout.write(server.address().port + '\n');
