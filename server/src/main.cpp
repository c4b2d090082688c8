// Placeholder until the HTTPS listener lands: parses nothing, serves nothing.
int main() { return 0; }
