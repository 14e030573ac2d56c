// The editor factory of Marovia.so: the main editor window on the X11 backend.
#pragma once

class Mrv2Editor;
class Zod2Idiz;

Mrv2Editor* createWindowEditor(Zod2Idiz* instrument);
