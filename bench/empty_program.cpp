// The least a program can cost to start and end: linked fully static, it
// is what `mus --version` is measured against.
int main() { return 0; }
