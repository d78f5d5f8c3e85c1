A01V3      02Meet Results                  Hy-Tek, Ltd         WMM 8.0Gg Hy-Tek, Ltd         866-456-511106262026                                    MM40    N52
B11        PG vs Souderton 06.25.26       425 Arthur Ave                             Perkasie            PA18944     USA 0625202606252026   0        Y 000   N93
C11MA      MASOUDSouderton Dolphins            Souderton       Souderton Dolphins SwiP.O Box 12599         Souderton           PA18964     USA               N84
D01MA      Greenfield, Darius                      A   0112201313MM  503 20 131406252026   36.93Y                     37.84Y     1 8     0       0  03     XNN89
D01MA      Greenfield, Darius                      A   0112201313MM  503801A131406252026   36.93Y                     37.20Y     1 8     0       0  03     XNN00
D3                                                                                                                                                           N67
D01MA      Greenfield, Darius                      A   0112201313MM  502 30 131406252026   38.52Y                     40.04Y     2 6     0       0  02     XNN79
D01MA      Greenfield, Darius                      A   0112201313MM  501 40 131406252026   29.68Y                     30.00Y     2 6     0       0  01     XNN79
D01MA      Orth, Alice                             A   0709201312FF  503 17 111206252026   48.63Y                     48.69Y     2 6     0       0  03     XNN17
D3                                                                                                                                                           N67
D01MA      Orth, Alice                             A   0709201312FF  502 27 111206252026   50.19Y                     47.95Y     2 6     0       0  02     XNN07
D01MA      Orth, Alice                             A   0709201312FF  501 37 111206252026   34.27Y                     38.19Y     2 4     0       0  01     XNN07
D01MA      Orth, Rufus                             A   0709201312MM  503 18 111206252026   46.82Y                     44.57Y     1 2     4       4  03      NN17
D01MA      Orth, Rufus                             A   0709201312MM  503 18 111206252026   46.82Y                     43.90Y     1 2     4       4  03      NN17
D3                                                                                                                                                           N67
D01MA      Orth, Rufus                             A   0709201312MM  502 28 111206252026   42.10Y                     44.27Y     1 2     5       5  02      NN07
D01MA      Orth, Rufus                             A   0709201312MM  501 38 111206252026   35.01Y                     36.10Y     1 8     0       0  01     XNN37
Z01Meet Res02Successful Build on 6/26/2026   1  1   1   1   278   101   22    88    88                                                                       N59
