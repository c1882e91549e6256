// Starts and exits and does nothing else: built once bare and once linked to the libraries that
// `kelda-widgets render` loads, so that what loading them costs can be set beside a whole render.
int main() { return 0; }
