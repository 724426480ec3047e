// What `envcube --help` prints.
#pragma once

// The usage text: synopsis, options, inputs, outputs, conventions and report
// lines, ending in a newline.
const char* UsageText();
