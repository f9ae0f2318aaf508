// fm_up_checker: the update checker. It links nothing of the main program.
#include <curl/curl.h>

int main()
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 1;
    curl_global_cleanup();
    return 0;
}
