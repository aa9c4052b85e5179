'use strict';
// The guided tour: the welcome tour after the terms of use, and the tour of a document.
// It runs after app.js and settings.js and uses their globals.
