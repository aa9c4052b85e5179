// The page's first command, as the interface makes one at start-up; the benchmark sees it
// answered when etat.json appears.
zephane.invoke('accepter_cgu', { version: 'demarrage' });
