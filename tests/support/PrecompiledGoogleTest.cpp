// The program that owns the test programs' precompiled GoogleTest header:
// nothing runs it.
int main() { return 0; }
