// Built by the warnings test alone: one warning that -Wall reports and one that -Wextra adds.
int planted(int unusedParameter)
{
    int unusedVariable = 0;
    return 0;
}
