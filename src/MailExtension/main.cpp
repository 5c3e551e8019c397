// CorvelleExtension: the Mail extension's process. Its entry hands over to the extension main routine.
#include "MailExtension/ExtensionHost.h"

int main(int argc, char* argv[])
{
    return CorvelleExtension::extensionMain(argc, argv);
}
