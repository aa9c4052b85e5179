'use strict';
// The settings window: the user's own details and fields, the default mode, the tip block
// and the update check. It runs after app.js and uses its globals.
