// Makes the UI's render-order and effect components nameable by templates
// (the screens the scripts load carry them). Once per process.
#pragma once

void RegisterUIOrderComponents();
